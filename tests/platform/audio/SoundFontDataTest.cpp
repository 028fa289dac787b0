// Reading SoundFont files into the shared tables.

#include <fluidsynth.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "AudioTestSupport.h"
#include "SoundFontBuilder.h"
#include "platform/audio/SampleBuffer.h"
#include "platform/audio/SoundFontData.h"
#include "support/TempDir.h"

namespace mvr::test {
namespace {

using audio::SoundFontData;

TEST(SoundFontData, PresetsAreSortedByBankThenProgram) {
    SfSample s;
    s.data = SineCycles(100, 4);
    const std::string bytes = BuildSoundFont("Sorted", {s},
                                             {{"kit", 128, 0, {SfZone{0}}},
                                              {"b1p3", 1, 3, {SfZone{0}}},
                                              {"b0p7", 0, 7, {SfZone{0}}},
                                              {"b0p2", 0, 2, {SfZone{0}}},
                                              {"again", 0, 2, {SfZone{0}}}});
    std::string error;
    auto font = SoundFontData::Parse(bytes, &error);
    ASSERT_TRUE(font) << error;
    EXPECT_EQ(font->Name(), "Sorted");
    const auto& p = font->Presets();
    ASSERT_EQ(p.size(), 4u);  // a preset listed twice keeps its first
    EXPECT_EQ(p[0].name, "b0p2");
    EXPECT_EQ(p[1].name, "b0p7");
    EXPECT_EQ(p[2].name, "b1p3");
    EXPECT_EQ(p[3].name, "kit");
    EXPECT_EQ(font->Find(128, 0), 3);
    EXPECT_EQ(font->Find(0, 2), 0);
    EXPECT_EQ(font->Find(0, 3), -1);
    EXPECT_GE(font->SampleBytes(), s.data.size() * 2);
}

TEST(SoundFontData, ReadsTheGeneralMidiFont) {
    ASSERT_TRUE(std::filesystem::exists(kGmFont));
    std::string error;
    auto font = SoundFontData::Load(kGmFont, &error);
    ASSERT_TRUE(font) << error;
    EXPECT_GE(font->Presets().size(), 129u);
    for (int program = 0; program < 128; ++program) EXPECT_GE(font->Find(0, program), 0) << program;
    EXPECT_GE(font->Find(128, 0), 0);  // the standard drum kit
    EXPECT_GT(font->SampleBytes(), 4'000'000u);
}

// Each damage is a change to a good font's bytes.
struct Damage {
    const char* name;
    std::function<void(std::string&)> apply;
    bool refused = true;  // false: the font is read without the damaged part
};

TEST(SoundFontData, DamagedFilesAreRefused) {
    const std::string good = SineFont("good", 100);
    auto at = [&good](const char* id) { return good.find(id); };
    const Damage damages[] = {
        {"not RIFF", [](std::string& b) { b[0] = 'X'; }},
        {"not a SoundFont", [](std::string& b) { b[8] = 'W'; }},
        {"cut in the sample data", [&](std::string& b) { b.resize(at("smpl") + 40); }},
        {"cut in the preset tables", [&](std::string& b) { b.resize(at("shdr") + 20); }},
        {"preset table not whole records", [&](std::string& b) { b[at("phdr") + 4] = 37; }},
        // An instrument index out of range only drops that zone.
        {"instrument index out of range", [&](std::string& b) { b[at("pgen") + 8 + 2] = 9; }, false},
        {"bag index out of range", [&](std::string& b) { b[at("phdr") + 8 + 38 + 24] = 100; }},
        {"generator index out of range", [&](std::string& b) { b[at("ibag") + 8 + 4] = 120; }},
        {"no sample data", [&](std::string& b) { b.replace(at("smpl"), 4, "smpx"); }},
        {"nothing", [](std::string& b) { b.clear(); }},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.name);
        std::string bytes = good;
        d.apply(bytes);
        std::string error;
        auto font = SoundFontData::Parse(bytes, &error);
        if (!d.refused) {
            ASSERT_TRUE(font) << error;
            EXPECT_EQ(font->Presets().size(), 1u);
            continue;
        }
        EXPECT_FALSE(font);
        EXPECT_FALSE(error.empty());
    }
}

// A note of a font's first preset on a synthesizer of its own, rendered for a second.
struct Played {
    int voices = 0;       // right after the note started
    int voicesAfter = 0;  // a second later
    std::vector<float> out;
};

Played PlayFirstPreset(const SoundFontData& font, int key, int modWheel = 0) {
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_synth_cc(synth, 0, 1, modWheel);
    Played p;
    font.NoteOn(0, synth, 0, key, 100, 44100.0);
    p.voices = fluid_synth_get_active_voice_count(synth);
    p.out.resize(44100 * 2);
    fluid_synth_write_float(synth, 44100, p.out.data(), 0, 2, p.out.data(), 1, 2);
    p.voicesAfter = fluid_synth_get_active_voice_count(synth);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return p;
}

bool AllFinite(const std::vector<float>& v) {
    return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
}

std::unique_ptr<SoundFontData> OneZoneFont(const SfSample& sample, const SfZone& zone) {
    std::string error;
    auto font = SoundFontData::Parse(BuildSoundFont("zone", {sample}, {{"p", 0, 0, {zone}}}), &error);
    EXPECT_TRUE(font) << error;
    return font;
}

// Zones whose samples, loops, pitch or modulators FluidSynth would read out of
// bounds or spin on: each is played in a safe form or not at all.
TEST(SoundFontData, ZonesFluidSynthCannotPlayAreMendedOrLeftOut) {
    SfSample sine;
    sine.data = SineCycles(100, 8);  // 441 Hz at its root key 69, looped whole
    SfSample twoFrames;
    twoFrames.data = {12000, -12000};
    SfSample tinyLoop = sine;
    tinyLoop.loopStart = 0;
    tinyLoop.loopEnd = 2;
    SfSample earlyLoop = sine;
    earlyLoop.loopStart = 0;
    earlyLoop.loopEnd = 100;
    constexpr std::uint16_t kModWheel = 0x0081;  // MIDI controller 1, linear, unipolar
    constexpr std::uint16_t kFluidPitch = 59;    // FluidSynth's own pitch, no generator of the format

    {
        SCOPED_TRACE("a sample of two frames is not played");
        const auto font = OneZoneFont(twoFrames, SfZone{});
        ASSERT_TRUE(font);
        EXPECT_EQ(PlayFirstPreset(*font, 69).voices, 0);
    }
    {
        SCOPED_TRACE("a loop of two frames at the sample's start plays once, unlooped");
        const auto font = OneZoneFont(tinyLoop, SfZone{});
        ASSERT_TRUE(font);
        const Played p = PlayFirstPreset(*font, 69);
        EXPECT_EQ(p.voices, 1);
        EXPECT_EQ(p.voicesAfter, 0);
        EXPECT_TRUE(AllFinite(p.out));
        EXPECT_GT(Peak(p.out, 2, 0, 800), 0.01);
    }
    {
        SCOPED_TRACE("a start beyond the loop's end plays once from there, unlooped");
        const auto font = OneZoneFont(earlyLoop, SfZone{0, 0, 127, {{0, 400}}});  // start offset
        ASSERT_TRUE(font);
        const Played p = PlayFirstPreset(*font, 69);
        EXPECT_EQ(p.voices, 1);
        EXPECT_EQ(p.voicesAfter, 0);
        EXPECT_TRUE(AllFinite(p.out));
    }
    {
        SCOPED_TRACE("a coarse tune beyond its range sounds as the limit");
        const auto wild = OneZoneFont(sine, SfZone{0, 0, 127, {{51, 32573}}});
        const auto limit = OneZoneFont(sine, SfZone{0, 0, 127, {{51, 120}}});
        ASSERT_TRUE(wild && limit);
        const Played a = PlayFirstPreset(*wild, 40);
        const Played b = PlayFirstPreset(*limit, 40);
        EXPECT_EQ(a.voices, 1);
        EXPECT_EQ(a.out, b.out);
    }
    {
        SCOPED_TRACE("a key an octave apart per key from its root is not started");
        const auto font = OneZoneFont(sine, SfZone{0, 0, 127, {{56, 1200}, {58, 0}}});
        ASSERT_TRUE(font);
        EXPECT_EQ(PlayFirstPreset(*font, 127).voices, 0);
        EXPECT_EQ(PlayFirstPreset(*font, 2).voices, 1);
    }
    {
        SCOPED_TRACE("a modulator on FluidSynth's own pitch is dropped");
        const auto font = OneZoneFont(sine, SfZone{0, 0, 127, {}, {SfMod{kModWheel, kFluidPitch, 32767, 0, 0}}});
        const auto plain = OneZoneFont(sine, SfZone{});
        ASSERT_TRUE(font && plain);
        EXPECT_EQ(PlayFirstPreset(*font, 69, 127).out, PlayFirstPreset(*plain, 69, 127).out);
    }
}

// Every SoundFont of the fuzz corpus, among them those that once froze or crashed
// FluidSynth, loads and plays each preset at the lowest, middle and highest key,
// in a child process that a timer ends if it takes seconds instead of milliseconds.
void PlayEveryPreset(const std::string& path) {
    alarm(20);
    std::string error;
    const auto font = SoundFontData::Load(path, &error);
    if (!font) std::_Exit(0);  // refused: nothing reaches the synthesizer
    if (!audio::Init(audio::kNoSoundDevice, 44100, 0)) std::_Exit(3);
    const audio::Handle h = audio::LoadFont(path, 0);
    if (h == 0) std::_Exit(4);
    for (const auto& preset : font->Presets()) {
        const audio::Handle s = audio::CreateSynthStream(1, audio::kStreamDecode, 44100);
        const audio::FontEntry entry{h, -1, 0};
        if (!audio::SetSynthFonts(s, &entry, 1)) std::_Exit(5);
        // Drum kits sit in banks from 128 up.
        const bool kit = preset.bank >= 128;
        if (kit) audio::SendSynthEvent(s, audio::SynthEvent::Drums(0, true));
        audio::SendSynthEvent(s, audio::SynthEvent::Bank(0, kit ? preset.bank - 128 : preset.bank));
        audio::SendSynthEvent(s, audio::SynthEvent::Program(0, preset.program));
        for (int key : {0, 60, 127}) audio::SendSynthEvent(s, audio::SynthEvent::NoteOn(0, key, 100));
        const auto out = Pull(s, 8192);
        if (out.size() != 8192 * 2 || !AllFinite(out)) std::_Exit(6);
        audio::FreeStream(s);
    }
    audio::Free();
    std::_Exit(0);
}

TEST(SoundFontData, FontsThatBrokeTheSynthesizerPlayInBoundedTime) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(MELVORA_SOURCE_DIR "/fuzz/corpus/soundfont"))
        files.push_back(e.path().string());
    ASSERT_GE(files.size(), 7u);
    for (const auto& f : files) {
        SCOPED_TRACE(f);
        EXPECT_EXIT(PlayEveryPreset(f), ::testing::ExitedWithCode(0), "");
    }
}

// Small blocks come from the heap, large ones are mapped: both start silent,
// take writes at both ends and can be given again.
TEST(SampleBuffer, StartsSilentWhateverItsSize) {
    audio::SampleBuffer buffer;
    for (std::size_t frames : {std::size_t{1}, std::size_t{1000}, std::size_t{3} << 20, std::size_t{7}}) {
        ASSERT_TRUE(buffer.Allocate(frames)) << frames;
        ASSERT_EQ(buffer.size(), frames);
        const std::int16_t* d = buffer.data();
        EXPECT_TRUE(std::all_of(d, d + frames, [](std::int16_t v) { return v == 0; })) << frames;
        buffer.data()[0] = 1;
        buffer.data()[frames - 1] = -1;
    }
    buffer.Free();
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_EQ(buffer.data(), nullptr);
}

// Read in stages, a font is handed over with its presets before its samples are
// in: until then it starts no voice, and a waiter wakes once they are.
TEST(SoundFontData, ReadInStagesTheFontComesBeforeItsSamples) {
    TempDir dir;
    const std::string path = dir.Write("staged.sf2", SineFont("staged", 100));
    std::shared_ptr<SoundFontData> handed;
    bool readyAtHandOver = true;
    std::size_t presets = 0;
    Played before;
    bool waiterSawReady = false;
    std::thread waiter;
    SoundFontData::LoadInStages(path, [&](std::shared_ptr<SoundFontData> font) {
        handed = font;
        if (!font) return;
        readyAtHandOver = font->SamplesReady();
        presets = font->Presets().size();
        before = PlayFirstPreset(*font, 69);
        waiter = std::thread([font, &waiterSawReady] {
            font->WaitForSamples();
            waiterSawReady = font->SamplesReady();
        });
    });
    ASSERT_TRUE(handed);
    waiter.join();
    EXPECT_FALSE(readyAtHandOver);
    EXPECT_EQ(presets, 1u);
    EXPECT_EQ(before.voices, 0);
    EXPECT_TRUE(waiterSawReady);
    const Played after = PlayFirstPreset(*handed, 69);
    EXPECT_GT(after.voices, 0);
    EXPECT_TRUE(AllFinite(after.out));

    // A file that cannot be used hands over nothing, once.
    int calls = 0;
    SoundFontData::LoadInStages(dir.Write("empty.sf2", ""), [&](std::shared_ptr<SoundFontData> font) {
        ++calls;
        EXPECT_EQ(font, nullptr);
    });
    EXPECT_EQ(calls, 1);
}

TEST(SoundFontData, MissingFileIsReported) {
    std::string error;
    EXPECT_FALSE(SoundFontData::Load("/nonexistent/font.sf2", &error));
    EXPECT_EQ(error, "cannot open the file");
}

}  // namespace
}  // namespace mvr::test
