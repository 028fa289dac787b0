#pragma once
// A SoundFont 2 file read once and shared by every synthesizer that plays it: its
// presets, instruments and zones in a compact form, and its sample data as
// FluidSynth samples. Starting a note of a preset on any synthesizer builds that
// synthesizer's voices from these shared, read-only tables, so a font costs its
// memory once however many streams use it.

#include <cstdint>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/SampleBuffer.h"

typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_sample_t fluid_sample_t;
typedef struct _fluid_mod_t fluid_mod_t;

namespace mvr::audio {

class SoundFontData {
public:
    struct Preset {
        std::string name;
        int bank = 0;      // 128 and up: drum kits
        int program = 0;
    };

    // A preset header as the font's "phdr" chunk holds it.
    struct PresetHeader {
        std::string name;  // up to the first NUL, at most 20 bytes, as stored
        std::uint16_t program = 0;
        std::uint16_t bank = 0;  // 128 and up: drum kits
        std::uint16_t bag = 0;
    };
    // What a list of a font's presets needs: its title and its preset headers,
    // read without the rest of the font (the sample data is never touched).
    struct PresetTable {
        bool hasTitle = false;
        std::string title;  // the first "INAM" chunk's bytes as stored (NULs kept), at most 256
        bool valid = false; // a "phdr" chunk of whole records, the terminal one and at least one more
        std::vector<PresetHeader> headers;  // in file order, without the terminal record
    };
    // False only when the file cannot be opened.
    static bool ReadPresetTable(const std::string& path, PresetTable& out);
    static void ParsePresetTable(const std::string& bytes, PresetTable& out);

    // Reads a file; nullptr with a reason when it is missing or not a usable
    // SoundFont (bad RIFF structure, missing or inconsistent preset tables,
    // indexes out of range, no sample data).
    static std::unique_ptr<SoundFontData> Load(const std::string& path, std::string* error);
    // The same from bytes in memory.
    static std::unique_ptr<SoundFontData> Parse(const std::string& bytes, std::string* error);
    // Reads a file in two stages: `ready` gets the font as soon as everything but
    // its sample data is read (nullptr when the file cannot be used), and the
    // samples follow on this thread. Until they are in, SamplesReady() is false
    // and the font starts no voice; WaitForSamples() waits for them.
    static void LoadInStages(const std::string& path,
                             const std::function<void(std::shared_ptr<SoundFontData>)>& ready);
    bool SamplesReady() const { return samplesReady_.load(std::memory_order_acquire); }
    void WaitForSamples() const;

    ~SoundFontData();
    SoundFontData(const SoundFontData&) = delete;
    // How many fonts are in memory now (their samples freed when they go).
    static int Alive();
    SoundFontData& operator=(const SoundFontData&) = delete;

    const std::string& Name() const { return name_; }
    // Presets sorted by bank, then program (a preset listed twice keeps its first).
    const std::vector<Preset>& Presets() const { return presets_; }
    // Index into Presets(), -1 when the font has no such preset.
    int Find(int bank, int program) const;
    std::uint64_t SampleBytes() const { return samples_.size() * sizeof(std::int16_t); }

    // Starts the voices of a preset for a key on one of a synthesizer's channels
    // (called by that synthesizer, on its rendering thread; `outputRate` is the
    // synthesizer's sample rate). A voice whose sample points or pitch FluidSynth
    // cannot play safely is played unlooped or left out. Returns 0 (FLUID_OK) or
    // -1 when the synthesizer has no voice left.
    //
    // FluidSynth starts voices only between its 64-frame blocks. `leadFrames` (0..63)
    // is how many output frames after the start of the block the note is due: each
    // voice then first plays that many frames of the silence kept before its sample,
    // so the note sounds on its own frame.
    int NoteOn(int presetIndex, fluid_synth_t* synth, int chan, int key, int velocity, double outputRate,
               int leadFrames = 0) const;

    struct Gen {
        std::uint8_t type;
        float value;
    };
    struct ModDeleter {
        void operator()(fluid_mod_t* m) const;
    };
    using Mod = std::unique_ptr<fluid_mod_t, ModDeleter>;
    struct Zone {
        std::uint8_t keyLo = 0, keyHi = 127, velLo = 0, velHi = 127;
        std::vector<Gen> gens;
        std::vector<Mod> mods;
        float pitchModCents = 0.0f;  // the most its modulators can move the pitch by
        int target = -1;  // instrument (preset zones) or sample (instrument zones)
    };
    // A usable sample as the reader checked it: its length, loop (frames from its
    // start, inside it), rate and tuning.
    struct SampleInfo {
        std::uint32_t frames = 0;
        std::uint32_t loopStart = 0, loopEnd = 0;
        std::uint32_t rate = 0;
        std::uint8_t rootKey = 60;
        std::int8_t correction = 0;
        // Silent frames before the sample's first frame, in the data FluidSynth
        // reads (its sample starts and loops count them).
        std::uint32_t lead = 0;
    };
    struct Layer {                       // a preset or an instrument
        bool hasGlobal = false;
        Zone global;
        std::vector<Zone> zones;
    };

private:
    SoundFontData();
    friend class SoundFontReader;

    std::string name_;
    SampleBuffer samples_;                   // with silent margins before and after
    std::vector<fluid_sample_t*> fluidSamples_;  // by sample header; nullptr for unusable ones
    std::vector<SampleInfo> sampleInfo_;         // parallel to fluidSamples_
    std::vector<Layer> instruments_;
    std::vector<Layer> presetLayers_;        // parallel to presets_
    std::vector<Preset> presets_;
    std::atomic<bool> samplesReady_{true};
};

}  // namespace mvr::audio
