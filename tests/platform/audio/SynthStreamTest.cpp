// SoundFont synthesizer streams, checked on their rendered samples.

#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "AudioTestSupport.h"
#include "SoundFontBuilder.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SoundFontData.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace mvr::test {
namespace {

using audio::FontEntry;
using audio::Handle;
using audio::SynthEvent;

// Handed to Frequency as the sample rate. It must equal the rate Stream() asks for, or each
// measured pitch would be off by the ratio of the two.
constexpr double kRate = 44100.0;

// Fixture whose helpers check their own results, so a test reads as a list of steps. Its streams
// are decode streams, rendered only when a test pulls them: an event sent between two pulls falls
// between the two stretches of sound they return.
class SynthStreamTest : public AudioEngineTest {
protected:
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a
    // failure the test goes on with handle 0.
    Handle Stream(int channels = 1) {
        const Handle s = audio::CreateSynthStream(channels, audio::kStreamDecode, 44100);
        EXPECT_NE(s, 0u);
        return s;
    }
    Handle Font(const std::string& path) {
        const Handle f = audio::LoadFont(path, 0);
        EXPECT_NE(f, 0u) << path;
        return f;
    }
    Handle FontFromBytes(const std::string& name, const std::string& bytes) { return Font(dir_.Write(name, bytes)); }
    // Entries are in order of priority, the first one that has the preset wins; a preset field of
    // -1 offers the whole font. A failed ASSERT here leaves only this helper, not the test that
    // called it.
    void SetFonts(Handle stream, std::initializer_list<FontEntry> entries) {
        ASSERT_TRUE(audio::SetSynthFonts(stream, entries.begin(), static_cast<int>(entries.size())));
    }
    // One directory for each test's fonts. Two fonts in a test need different names, as writing a
    // name again replaces the file, which the read-ahead test does on purpose.
    TempDir dir_;
};

TEST_F(SynthStreamTest, NoteSoundsAndStopsOnVelocityZero) {
    ASSERT_TRUE(std::filesystem::exists(kGmFont));
    const Handle s = Stream();
    SetFonts(s, {{Font(kGmFont), -1, 0}});
    ASSERT_TRUE(audio::SendSynthEvent(s, SynthEvent::NoteOn(0, 60, 100)));
    // Lengths are in frames, and a frame is two floats, left and right. Half a second is pulled,
    // and the level is measured from frame 2205, 50 ms in, to leave out the attack.
    const auto held = Pull(s, 22050);
    EXPECT_GT(Rms(held, 2, 2205, 22050), 0.002);
    EXPECT_GT(audio::ActiveVoices(s), 0);

    // In MIDI a note-on with velocity 0 is a note-off, so the key is released here and not struck
    // again.
    ASSERT_TRUE(audio::SendSynthEvent(s, SynthEvent::NoteOn(0, 60, 0)));
    // The release may ring for a while. Three seconds are rendered and only the last quarter
    // second, 11025 frames, has to be silent; by then the voice must be gone as well.
    const auto released = Pull(s, 3 * 44100);
    EXPECT_LT(Peak(released, 2, 3 * 44100 - 11025, 3 * 44100), 1e-4);
    EXPECT_EQ(audio::ActiveVoices(s), 0);
}

TEST_F(SynthStreamTest, PercussionStreamPlaysDrumKits) {
    ASSERT_TRUE(std::filesystem::exists(kGmFont));
    const Handle font = Font(kGmFont);
    const Handle drums = Stream();
    const Handle melodic = Stream();
    SetFonts(drums, {{font, -1, 0}});
    SetFonts(melodic, {{font, -1, 0}});
    ASSERT_TRUE(audio::SendSynthEvent(drums, SynthEvent::Drums(0, true)));
    // Key 42 is the closed hi-hat of a drum kit: a short hit, over while the key
    // is still held; on the piano it rings on.
    for (Handle s : {drums, melodic}) ASSERT_TRUE(audio::SendSynthEvent(s, SynthEvent::NoteOn(0, 42, 110)));
    // The hit is looked for in the first 100 ms (4410 frames), and the two streams are told apart
    // in the last half second, frames 66150 to 88200, where only the held piano note still sounds.
    const auto d = Pull(drums, 2 * 44100);
    const auto m = Pull(melodic, 2 * 44100);
    EXPECT_GT(Peak(d, 2, 0, 4410), 0.02);
    EXPECT_LT(Rms(d, 2, 66150, 88200), 1e-5);
    EXPECT_GT(Rms(m, 2, 66150, 88200), 1e-3);
}

TEST_F(SynthStreamTest, StreamsWithDifferentFontsStaySeparate) {
    const Handle low = FontFromBytes("low.sf2", SineFont("low", 100));    // 441 Hz at key 69
    const Handle high = FontFromBytes("high.sf2", SineFont("high", 50));  // 882 Hz
    const Handle a = Stream();
    const Handle b = Stream();
    SetFonts(a, {{low, -1, 0}});
    SetFonts(b, {{high, -1, 0}});
    for (Handle s : {a, b}) ASSERT_TRUE(audio::SendSynthEvent(s, SynthEvent::NoteOn(0, 69, 127)));
    const auto outA = Pull(a, 8192);
    const auto outB = Pull(b, 8192);
    // Measuring from frame 2048 skips the onset. The 6144 frames left hold about 61 periods of the
    // low sine (100 frames each) and 122 of the high one.
    EXPECT_NEAR(Frequency(outA, 2, 0, 2048, 8192, kRate), 441.0, 5.0);
    EXPECT_NEAR(Frequency(outB, 2, 0, 2048, 8192, kRate), 882.0, 8.0);
}

// The two fonts are an octave apart, so the measured pitch tells which entry played the note.
struct FontListCase {
    const char* name;
    bool lowFirst;
    int firstPreset;  // preset field of the first entry
    double expected;
};

// No program is sent, so the note asks for program 0. With the low font limited to program 5 the
// first entry has nothing for it and the second, which offers everything, plays at 882 Hz; limited
// to program 0 it plays itself, at 441 Hz.
TEST_F(SynthStreamTest, EarlierFontEntryWins) {
    const Handle low = FontFromBytes("low.sf2", SineFont("low", 100));
    const Handle high = FontFromBytes("high.sf2", SineFont("high", 50));
    const FontListCase cases[] = {
        {"low listed first", true, -1, 441.0},
        {"high listed first", false, -1, 882.0},
        {"first entry offers program 5 only", true, 5, 882.0},
        {"first entry offers program 0", true, 0, 441.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Handle s = Stream();
        const Handle first = c.lowFirst ? low : high;
        const Handle second = c.lowFirst ? high : low;
        SetFonts(s, {{first, c.firstPreset, 0}, {second, -1, 0}});
        ASSERT_TRUE(audio::SendSynthEvent(s, SynthEvent::NoteOn(0, 69, 127)));
        // The 2% tolerance is about 9 Hz at 441 Hz, far less than the octave between the fonts.
        EXPECT_NEAR(Frequency(Pull(s, 8192), 2, 0, 2048, 8192, kRate), c.expected, c.expected * 0.02);
        audio::FreeStream(s);
    }
}

TEST_F(SynthStreamTest, ProgramBankAndDrumsPickThePreset) {
    // Each sample has its own pitch, so the pitch names the preset: 44100 / 100 = 441 Hz, 44100 /
    // 50 = 882 Hz and 44100 / 25 = 1764 Hz. The cycle counts make all three 800 frames long.
    SfSample p100, p50, p25;
    p100.data = SineCycles(100, 8);
    p50.data = SineCycles(50, 16);
    p25.data = SineCycles(25, 32);
    // The number in SfZone is the sample's position in the list given to BuildSoundFont, so m0, m1
    // and the kit must keep to the order p100, p50, p25.
    SfPreset melodic0{"m0", 0, 0, {SfZone{0}}};
    SfPreset melodic1{"m1", 0, 1, {SfZone{1}}};
    SfPreset kit{"kit", 128, 0, {SfZone{2}}};
    const Handle font = FontFromBytes("multi.sf2", BuildSoundFont("multi", {p100, p50, p25}, {melodic0, melodic1, kit}));
    struct Case {
        const char* name;
        bool drums;
        int bank;
        int program;
        double expected;
    } const cases[] = {
        {"program 0", false, 0, 0, 441.0},
        {"program 1", false, 0, 1, 882.0},
        {"a bank the font lacks falls back to bank 0", false, 3, 1, 882.0},
        {"drums play the kit", true, 0, 0, 1764.0},
        {"a kit the font lacks falls back to the standard kit", true, 0, 40, 1764.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Handle s = Stream();
        SetFonts(s, {{font, -1, 0}});
        if (c.drums) {
            ASSERT_TRUE(audio::SendSynthEvent(s, SynthEvent::Drums(0, true)));
        }
        // The bank goes before the program, the MIDI order, in which a bank select takes effect
        // with the next program change. The drum cases send bank 0 and not 128: the Drums event is
        // what leads to the kits.
        ASSERT_TRUE(audio::SendSynthEvent(s, SynthEvent::Bank(0, c.bank)));
        ASSERT_TRUE(audio::SendSynthEvent(s, SynthEvent::Program(0, c.program)));
        ASSERT_TRUE(audio::SendSynthEvent(s, SynthEvent::NoteOn(0, 69, 127)));
        EXPECT_NEAR(Frequency(Pull(s, 8192), 2, 0, 2048, 8192, kRate), c.expected, c.expected * 0.02);
        audio::FreeStream(s);
    }
}

TEST_F(SynthStreamTest, FreedFontIsRemovedFromTheListsFirst) {
    const Handle low = FontFromBytes("low.sf2", SineFont("low", 100));
    const Handle high = FontFromBytes("high.sf2", SineFont("high", 50));
    const Handle s = Stream();
    SetFonts(s, {{low, -1, 0}, {high, -1, 0}});
    ASSERT_TRUE(audio::SendSynthEvent(s, SynthEvent::NoteOn(0, 69, 127)));
    EXPECT_GT(Rms(Pull(s, 4096), 2, 1024, 4096), 0.01);

    ASSERT_TRUE(audio::FreeFont(low));
    // The sounding note went with its font; the list now holds only the other one.
    EXPECT_LT(Peak(Pull(s, 4096), 2, 256, 4096), 1e-6);
    ASSERT_TRUE(audio::SendSynthEvent(s, SynthEvent::NoteOn(0, 69, 127)));
    // The same key now sounds an octave higher, which shows that the second entry has taken over
    // without SetFonts being called again.
    EXPECT_NEAR(Frequency(Pull(s, 8192), 2, 0, 2048, 8192, kRate), 882.0, 18.0);
    // A handle is good for one FreeFont. The error is read right after the refused call, before
    // another call can replace it.
    EXPECT_FALSE(audio::FreeFont(low));
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::BadHandle);
}

// An empty vector passes, so this says nothing about whether anything was rendered.
bool Finite(const std::vector<float>& v) {
    return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
}

// Waits until the engine's I/O thread has freed fonts down to `count`.
bool FontsInMemoryFallTo(int count) {
    // The wait ends at or below the count, but only an exact match succeeds. With a count of 2 and
    // one font left, the wait is over at once and the result is false, so a font freed too early
    // is caught as well.
    WaitUntil([&] { return audio::SoundFontData::Alive() <= count; });
    return audio::SoundFontData::Alive() == count;
}

// A font freed while a voice of it sounds keeps its samples until the voice is
// gone: the synthesizer reads them for as long as it plays them.
TEST_F(SynthStreamTest, FreedFontOutlivesTheVoicesThatReadIt) {
    // The counts below are relative to this one, so fonts already in memory when the test starts
    // do not disturb them.
    const int before = audio::SoundFontData::Alive();
    {
        SCOPED_TRACE("freed while the stream lists it: the note stops");
        const Handle font = FontFromBytes("listed.sf2", SineFont("listed", 100));
        const Handle s = Stream();
        SetFonts(s, {{font, -1, 0}});
        ASSERT_TRUE(audio::SendSynthEvent(s, SynthEvent::NoteOn(0, 69, 127)));
        EXPECT_GT(Rms(Pull(s, 4096), 2, 1024, 4096), 0.01);
        ASSERT_TRUE(audio::FreeFont(font));
        // This has to come before the next Pull. The stream is rendered only when pulled, so the
        // voice has not yet had a chance to end.
        EXPECT_EQ(audio::SoundFontData::Alive(), before + 1);  // the voice still reads it
        const auto after = Pull(s, 4096);
        ASSERT_EQ(after.size(), 4096u * 2);
        EXPECT_TRUE(Finite(after));
        EXPECT_LT(Peak(after, 2, 256, 4096), 1e-6);
        // The pull above ended the voice, but the memory is given back on another thread, so the
        // count may fall a little later.
        EXPECT_TRUE(FontsInMemoryFallTo(before));
        audio::FreeStream(s);
    }
    {
        SCOPED_TRACE("freed after the stream moved to another font: the note rings on");
        const Handle old = FontFromBytes("old.sf2", SineFont("old", 100));
        const Handle next = FontFromBytes("next.sf2", SineFont("next", 50));
        const Handle s = Stream();
        SetFonts(s, {{old, -1, 0}});
        ASSERT_TRUE(audio::SendSynthEvent(s, SynthEvent::NoteOn(0, 69, 127)));
        // Rendering starts the voice on the old font before the list changes; otherwise the
        // note-on could still be waiting when the new list arrives.
        Pull(s, 2048);
        SetFonts(s, {{next, -1, 0}});
        ASSERT_TRUE(audio::FreeFont(old));
        const auto ringing = Pull(s, 8192);
        EXPECT_TRUE(Finite(ringing));
        // Measured from frame 0, as the note is already under way. 441 Hz shows that the old
        // font's samples are still being read; the next font would give 882 Hz.
        EXPECT_NEAR(Frequency(ringing, 2, 0, 0, 8192, kRate), 441.0, 5.0);
        // Two fonts are alive: the old one, held only by its sounding voice, and the next one,
        // held by its handle and the list.
        EXPECT_EQ(audio::SoundFontData::Alive(), before + 2);
        ASSERT_TRUE(audio::SendSynthEvent(s, SynthEvent::NoteOff(0, 69)));
        // Three seconds let the release run out. Only then does the voice let go of the old font,
        // and the count can fall by one.
        const auto released = Pull(s, 3 * 44100);
        EXPECT_TRUE(Finite(released));
        EXPECT_TRUE(FontsInMemoryFallTo(before + 1));  // the other font stays listed
        audio::FreeStream(s);
        audio::FreeFont(next);
    }
}

// Controllers that would move a voice's pitch or sample points beyond what the
// synthesizer can play: SoundFont parameters (non-registered) are not passed on,
// and the registered pitch-bend range and coarse tuning stop at two octaves.
TEST_F(SynthStreamTest, ParameterControllersStayWithinWhatTheSynthesizerPlays) {
    const Handle font = FontFromBytes("sine.sf2", SineFont("sine", 100));  // 441 Hz at key 69
    // Controllers 101 and 100 select a registered parameter (0, 0 the bend range, 0, 2 the coarse
    // tuning), 99 and 98 a non-registered one, and 6 and 38 set its value. Two octaves up from 441
    // Hz is 1764 Hz; 63 semitones, unlimited, would be about 16.8 kHz.
    struct Case {
        const char* name;
        // Sent in this order, since a data entry goes to the parameter selected last. In the last
        // case, merely dropping 99 and 98 would leave coarse tuning selected, and the 127 would
        // raise the note to 1764 Hz instead of leaving it at 441 Hz.
        std::vector<std::pair<int, int>> controllers;
        int bend;  // 8192: none
        double expected;
    } const cases[] = {
        {"a SoundFont parameter of coarse tuning", {{99, 120}, {98, 51}, {6, 127}}, 8192, 441.0},
        {"a pitch-bend range of 127 semitones", {{101, 0}, {100, 0}, {6, 127}, {38, 0}}, 16383, 1764.0},
        {"a coarse tuning of 63 semitones up", {{101, 0}, {100, 2}, {6, 127}}, 8192, 1764.0},
        {"a data entry after a SoundFont parameter goes nowhere", {{101, 0}, {100, 2}, {99, 120}, {98, 51}, {6, 127}},
         8192, 441.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Handle s = Stream();
        SetFonts(s, {{font, -1, 0}});
        for (const auto& [number, value] : c.controllers)
            ASSERT_TRUE(audio::SendSynthEvent(s, SynthEvent::Controller(0, number, value)));
        ASSERT_TRUE(audio::SendSynthEvent(s, SynthEvent::PitchBend(0, c.bend)));
        ASSERT_TRUE(audio::SendSynthEvent(s, SynthEvent::NoteOn(0, 69, 127)));
        EXPECT_NEAR(Frequency(Pull(s, 8192), 2, 0, 2048, 8192, kRate), c.expected, c.expected * 0.02);
        audio::FreeStream(s);
    }
}

// A stream that has played notes, renewed, plays as a new stream given the same
// settings, to the sample: its voices start as voices that never sounded, and
// the settings it was given stay, the last of them still waiting when it was
// renewed, as a note then waiting does not sound.
TEST_F(SynthStreamTest, ARenewedStreamPlaysAsANewStreamWithTheSameSettings) {
    ASSERT_TRUE(std::filesystem::exists(kGmFont));
    const Handle font = Font(kGmFont);
    // Order matters here too: 101 and 100 select the bend range before 6 sets it to 5 semitones.
    // The bend of 12000 then raises the pitch by (12000 - 8192) / 8192 * 5, about 2.3 semitones,
    // so a lost range or bend would change the sound.
    const SynthEvent settings[] = {
        SynthEvent::Program(0, 33),         SynthEvent::Volume(0, 90),          SynthEvent::Pan(0, 30),
        SynthEvent::Controller(0, 11, 100), SynthEvent::Controller(0, 101, 0),  SynthEvent::Controller(0, 100, 0),
        SynthEvent::Controller(0, 6, 5),    SynthEvent::PitchBend(0, 12000),
    };
    // Velocity 0 releases the same three keys, so one helper both starts and ends the chord.
    auto chord = [](Handle s, int velocity) {
        for (int key : {40, 47, 52}) ASSERT_TRUE(audio::SendSynthEvent(s, SynthEvent::NoteOn(0, key, velocity)));
    };

    const Handle played = Stream();
    SetFonts(played, {{font, -1, 0}});
    // Chords hard left and hard right: each voice keeps its note's gains.
    for (int pan : {0, 127}) {
        ASSERT_TRUE(audio::SendSynthEvent(played, SynthEvent::Pan(0, pan)));
        chord(played, 110);
        Pull(played, 11025);
        chord(played, 0);
        // Long enough for the release to end, so that the voices are finished ones, with the gains
        // of a hard-panned note left in them, when the stream is renewed.
        Pull(played, 3 * 44100);
    }
    for (const SynthEvent& e : settings) ASSERT_TRUE(audio::SendSynthEvent(played, e));
    // Nothing is pulled between this note and RenewSynth, so it is still waiting then. If it
    // survived, the comparison below would find an extra voice in the renewed stream.
    ASSERT_TRUE(audio::SendSynthEvent(played, SynthEvent::NoteOn(0, 64, 100)));
    ASSERT_TRUE(audio::RenewSynth(played));

    const Handle fresh = Stream();
    SetFonts(fresh, {{font, -1, 0}});
    for (const SynthEvent& e : settings) ASSERT_TRUE(audio::SendSynthEvent(fresh, e));

    for (Handle s : {played, fresh}) chord(s, 110);
    const std::vector<float> renewed = Pull(played, 22050);
    const std::vector<float> expected = Pull(fresh, 22050);
    // Has to be an ASSERT: std::mismatch with three iterators reads as many values from the second
    // vector as the first one has.
    ASSERT_EQ(renewed.size(), expected.size());
    // Two silent streams would also be equal, so the expected sound must have some level.
    EXPECT_GT(Rms(expected, 2, 0, 22050), 0.005);
    const auto differ = std::mismatch(renewed.begin(), renewed.end(), expected.begin());
    // The message is put together only on failure, so the iterators are not dereferenced when they
    // stand at the end. Halving the index turns it into a frame: value 4411 is the right channel
    // of frame 2205.
    EXPECT_TRUE(differ.first == renewed.end())
        << "from frame " << (differ.first - renewed.begin()) / 2 << ": " << *differ.first << " for " << *differ.second;
    EXPECT_FALSE(audio::RenewSynth(0));
}

TEST_F(SynthStreamTest, SameFileLoadedTwiceSharesItsData) {
    const std::string path = dir_.Write("low.sf2", SineFont("low", 100));
    const Handle a = Font(path);
    const Handle b = Font(path);
    EXPECT_NE(a, b);
    audio::FontInfo ia, ib;
    ASSERT_TRUE(audio::GetFontInfo(a, ia));
    ASSERT_TRUE(audio::GetFontInfo(b, ib));
    EXPECT_EQ(ia.name, "low");
    EXPECT_EQ(ia.presetCount, 1);
    // Freeing one handle leaves the other playable.
    ASSERT_TRUE(audio::FreeFont(a));
    const Handle s = Stream();
    SetFonts(s, {{b, -1, 0}});
    ASSERT_TRUE(audio::SendSynthEvent(s, SynthEvent::NoteOn(0, 69, 127)));
    EXPECT_GT(Rms(Pull(s, 4096), 2, 1024, 4096), 0.01);
}

TEST_F(SynthStreamTest, FontsThatCannotBeReadGiveNoHandle) {
    const std::string good = SineFont("good", 100);
    std::string badBag = good;
    // Point the terminal preset's bag index far past the bag table.
    const auto phdr = badBag.find("phdr");
    // Without this check a missing chunk would give npos, and the sum below would wrap round to a
    // wrong byte.
    ASSERT_NE(phdr, std::string::npos);
    // 8 bytes of chunk header, then one record of 38 for the only preset, then 24 bytes into the
    // terminal record: a name of 20, the preset number of 2 and the bank of 2. The index is
    // little-endian, so its low byte becomes 127.
    badBag[phdr + 8 + 38 + 24] = '\x7F';
    struct Case {
        const char* name;
        std::string path;
        audio::ErrorCode error;
    } const cases[] = {
        {"missing file", dir_ / "missing.sf2", audio::ErrorCode::FileOpen},
        {"a WAV file", dir_.Write("sound.sf2", WavBytes(44100, 1, SineCycles(100, 10))), audio::ErrorCode::FileFormat},
        {"cut in half", dir_.Write("half.sf2", good.substr(0, good.size() / 2)), audio::ErrorCode::FileFormat},
        {"bag index out of range", dir_.Write("bag.sf2", badBag), audio::ErrorCode::FileFormat},
        {"empty file", dir_.Write("empty.sf2", ""), audio::ErrorCode::FileFormat},
    };
    // Both passes use the same files, written once when the table was built. A failure met while
    // reading ahead must show up at LoadFont with the same error as a plain load.
    for (const bool readAhead : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (readAhead ? ", read ahead" : ""));
            if (readAhead) audio::PrefetchFont(c.path);
            EXPECT_EQ(audio::LoadFont(c.path, 0), 0u);
            EXPECT_EQ(audio::LastError(), c.error);
        }
    }
}

TEST_F(SynthStreamTest, AFontReadAheadIsTheFileAsItIsWhenLoaded) {
    const std::string path = dir_.Write("font.sf2", SineFont("first", 100));
    audio::PrefetchFont(path);
    audio::PrefetchFont(path);  // once is enough
    audio::FontInfo info;
    const Handle first = Font(path);
    ASSERT_TRUE(audio::GetFontInfo(first, info));
    EXPECT_EQ(info.name, "first");
    // Its samples may still be coming: an offline pull waits for them, the note is there from the start.
    const Handle s = Stream();
    SetFonts(s, {{first, -1, 0}});
    ASSERT_TRUE(audio::SendSynthEvent(s, SynthEvent::NoteOn(0, 69, 127)));
    EXPECT_GT(Rms(Pull(s, 1024), 2, 0, 1024), 0.01);

    // Read ahead, then changed before its load: the load reads the new file.
    const std::string other = dir_.Write("other.sf2", SineFont("before", 100));
    audio::PrefetchFont(other);
    dir_.Write("other.sf2", SineFont("after the change", 100));
    // Both writes may fall within one tick of the file system's clock. Five seconds more make the
    // new file's time differ for certain from the one read ahead.
    std::filesystem::last_write_time(other, std::filesystem::last_write_time(other) + std::chrono::seconds(5));
    ASSERT_TRUE(audio::GetFontInfo(Font(other), info));
    EXPECT_EQ(info.name, "after the change");

    // A font read ahead and never loaded goes with the engine.
    audio::PrefetchFont(dir_.Write("unused.sf2", SineFont("unused", 100)));
    // Nothing is asserted after this: the point is that the engine can stop while it still holds a
    // font nobody loaded.
    audio::Free();
}

TEST_F(SynthStreamTest, StreamsMadeTogetherPlayOnceTheirSynthesizersAreMade) {
    const Handle font = FontFromBytes("sine.sf2", SineFont("sine", 100));
    std::array<Handle, 8> made{};
    ASSERT_TRUE(audio::CreateSynthStreams(static_cast<int>(made.size()), 1, audio::kStreamDecode, 44100, made.data()));
    for (std::size_t i = 0; i < made.size(); ++i) {
        ASSERT_NE(made[i], 0u);
        // Compares each handle with those before it, so all eight are shown to differ from one
        // another.
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(made[i], made[j]);
        SetFonts(made[i], {{font, -1, 0}});
        ASSERT_TRUE(audio::SendSynthEvent(made[i], SynthEvent::NoteOn(0, 69, 100)));
    }
    // An offline pull waits for the synthesizer: the note is there from the start.
    for (Handle s : made) {
        const auto out = Pull(s, 4410);
        const std::int64_t first = FirstSound(out, 2);
        // The lower bound matters, as a negative result would pass the check below. 64 frames,
        // about 1.5 ms, is one block of FluidSynth's rendering.
        EXPECT_GE(first, 0);
        EXPECT_LT(first, 64);
        EXPECT_GT(Rms(out, 2, 441, 4410), 0.01);
    }
    // Filled with 1 so that the 0 found afterwards must have been written by the refused call,
    // which asks for streams of no channels.
    Handle none[2] = {1, 1};
    EXPECT_FALSE(audio::CreateSynthStreams(2, 0, audio::kStreamDecode, 44100, none));
    EXPECT_EQ(none[0], 0u);
    EXPECT_EQ(audio::LastError(), audio::ErrorCode::IllegalParameter);

    // Streams freed, and the engine stopped, while their synthesizers are still
    // being made.
    ASSERT_TRUE(audio::CreateSynthStreams(static_cast<int>(made.size()), 16, audio::kStreamDecode, 44100, made.data()));
    EXPECT_TRUE(audio::FreeStream(made[0]));
    // Overwrites the handles of the batch before, of which seven streams are still open; they are
    // left for Free to end together with the new ones.
    ASSERT_TRUE(audio::CreateSynthStreams(static_cast<int>(made.size()), 16, audio::kStreamDecode, 44100, made.data()));
    audio::Free();
}

// Our SoundFont reader builds voices from shared tables; FluidSynth's own reader
// builds them from its own copy. The same note must sound the same either way.
TEST_F(SynthStreamTest, VoicesMatchFluidSynthsOwnReader) {
    ASSERT_TRUE(std::filesystem::exists(kGmFont));
    const Handle font = Font(kGmFont);
    struct Case {
        // Bank 128 stands for the drum kits. FluidSynth is given it as it is, while our stream
        // gets a Drums event instead and no bank.
        int bank, program, key, velocity;
    } const cases[] = {{0, 0, 60, 100}, {0, 40, 72, 64}, {0, 73, 84, 127}, {0, 33, 40, 90}, {128, 0, 38, 120}, {128, 0, 46, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "bank " << c.bank << " program " << c.program << " key " << c.key);
        const Handle s = Stream();
        SetFonts(s, {{font, -1, 0}});
        if (c.bank == 128) {
            ASSERT_TRUE(audio::SendSynthEvent(s, SynthEvent::Drums(0, true)));
        }
        ASSERT_TRUE(audio::SendSynthEvent(s, SynthEvent::Program(0, c.program)));
        ASSERT_TRUE(audio::SendSynthEvent(s, SynthEvent::NoteOn(0, c.key, c.velocity)));
        const auto ours = Pull(s, 16384);
        audio::FreeStream(s);

        fluid_settings_t* settings = new_fluid_settings();
        // The reference has to render under the same conditions as our stream: the same rate, and
        // no reverb or chorus, which would add sound of their own to the difference.
        fluid_settings_setnum(settings, "synth.sample-rate", 44100.0);
        fluid_settings_setint(settings, "synth.reverb.active", 0);
        fluid_settings_setint(settings, "synth.chorus.active", 0);
        fluid_settings_setint(settings, "synth.polyphony", 64);
        fluid_synth_t* reference = new_fluid_synth(settings);
        const int sfont = fluid_synth_sfload(reference, kGmFont, 1);
        ASSERT_GE(sfont, 0);
        // Selects exactly this bank and program of this font, so a preset the font lacks fails
        // here instead of being replaced by another.
        ASSERT_EQ(fluid_synth_program_select(reference, 0, sfont, c.bank, c.program), FLUID_OK);
        fluid_synth_noteon(reference, 0, c.key, c.velocity);
        std::vector<float> theirs(16384 * 2);
        // Left and right go to the same buffer, starting at 0 and 1 with a step of 2, which gives
        // the interleaved layout that Pull returns.
        fluid_synth_write_float(reference, 16384, theirs.data(), 0, 2, theirs.data(), 1, 2);
        delete_fluid_synth(reference);
        delete_fluid_settings(settings);

        ASSERT_EQ(ours.size(), theirs.size());
        double diff = 0.0;
        // Keeps the largest difference of any single value, so one wrong sample is enough to fail;
        // an average would hide it.
        for (std::size_t i = 0; i < ours.size(); ++i) diff = std::max(diff, static_cast<double>(std::fabs(ours[i] - theirs[i])));
        EXPECT_GT(Rms(theirs, 2, 0, 16384), 1e-3);
        // Leaves room for rounding only: one step of a 16-bit sample is about 3e-5, thirty times
        // as much.
        EXPECT_LT(diff, 1e-6);
    }
}

}  // namespace
}  // namespace mvr::test
