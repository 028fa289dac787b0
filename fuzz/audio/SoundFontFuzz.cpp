// The SoundFont reader on arbitrary bytes: it must never read out of bounds, and
// every font it accepts must start and render notes of each of its presets.

#include <fluidsynth.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/SoundFontData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fluid_synth_t* synth = [] {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, nullptr, nullptr);
        fluid_settings_t* s = new_fluid_settings();
        fluid_settings_setint(s, "synth.reverb.active", 0);
        fluid_settings_setint(s, "synth.chorus.active", 0);
        fluid_settings_setint(s, "synth.threadsafe-api", 0);
        fluid_settings_setint(s, "synth.polyphony", 32);
        return new_fluid_synth(s);
    }();
    std::string error;
    auto font = mvr::audio::SoundFontData::Parse(std::string(reinterpret_cast<const char*>(data), size), &error);
    if (!font) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    std::vector<float> out(256 * 2);
    const int presets = static_cast<int>(font->Presets().size());
    for (int i = 0; i < presets && i < 4; ++i) {
        const auto& p = font->Presets()[static_cast<std::size_t>(i)];
        if (font->Find(p.bank, p.program) != i) __builtin_trap();
        for (int key : {0, 60, 127}) font->NoteOn(i, synth, 0, key, 100, 44100.0);
        fluid_synth_write_float(synth, 256, out.data(), 0, 2, out.data(), 1, 2);
        for (float v : out)
            if (!std::isfinite(v)) __builtin_trap();
        fluid_synth_all_sounds_off(synth, -1);
        fluid_synth_write_float(synth, 64, out.data(), 0, 2, out.data(), 1, 2);
    }
    // The font's samples go with it: no voice of the synthesizer may still hold
    // one. Asking for the count also lets FluidSynth retire the voices it stopped.
    for (int i = 0; i < 4 && fluid_synth_get_active_voice_count(synth) != 0; ++i)
        fluid_synth_write_float(synth, 64, out.data(), 0, 2, out.data(), 1, 2);
    if (fluid_synth_get_active_voice_count(synth) != 0) __builtin_trap();
    return 0;
}
