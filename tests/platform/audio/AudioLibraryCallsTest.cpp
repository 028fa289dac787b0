// The program's calls into the audio library, with the numbers it passes.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "AudioTestSupport.h"
#include "SoundFontBuilder.h"
#include "output/AudioLibraryCalls.h"
#include "output/FXRecords.h"
#include "platform/audio/AudioEngine.h"
#include "base/Utilities.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace mvr::test {
namespace {

namespace lib = AudioLib;

// Each test runs between one Init and one Free of the library, whose state is global to the
// process. A test that calls Free itself, as the start-up test does, starts the library again so
// that later calls and TearDown find it running.
class AudioLibraryCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The variable has to be set before Init, because the tests ask for the default device and
        // must run on machines with no sound hardware.
        setenv("MELVORA_AUDIO_DEVICE", "nosound", 1);
        ASSERT_TRUE(lib::Init(lib::kDefaultDevice, 44100, lib::kInitLatency, nullptr, nullptr));
    }
    void TearDown() override {
        lib::Free();
        unsetenv("MELVORA_AUDIO_DEVICE");
    }
    TempDir dir_;
};

TEST_F(AudioLibraryCallsTest, VersionAndStartUpErrorCodes) {
    // The upper 16 bits are compared alone, so a change in the lower half of the version number
    // does not fail the test.
    EXPECT_EQ(lib::GetVersion() >> 16, 0x0203u);
    // SetUp has already started the library, so a second start is refused and the running one
    // stays as it was.
    EXPECT_FALSE(lib::Init(lib::kDefaultDevice, 44100, lib::kInitLatency, nullptr, nullptr));
    EXPECT_EQ(lib::ErrorGetCode(), lib::kErrorAlreadyStarted);
    ASSERT_TRUE(lib::Free());
    EXPECT_FALSE(lib::Free());
    // The refused sample rate leaves the library stopped: the Init after it succeeds instead of
    // reporting that it is already started.
    EXPECT_FALSE(lib::Init(lib::kDefaultDevice, 3, 0, nullptr, nullptr));
    EXPECT_EQ(lib::ErrorGetCode(), lib::kErrorFormat);
    ASSERT_TRUE(lib::Init(lib::kDefaultDevice, 44100, 0, nullptr, nullptr));
    // A successful call resets the error code, so the format error from the failed start is gone.
    EXPECT_EQ(lib::ErrorGetCode(), lib::kErrorOk);
}

TEST_F(AudioLibraryCallsTest, BufferSettings) {
    lib::Info info;
    ASSERT_TRUE(lib::GetInfo(info));
    EXPECT_GT(info.MinBuffer, 0);
    ASSERT_TRUE(lib::SetConfig(lib::kConfigUpdatePeriod, 0));
    // The buffer is set relative to the device's own minimum rather than to a fixed number, so the
    // value read back does not depend on the device the test runs on.
    ASSERT_TRUE(lib::SetConfig(lib::kConfigBuffer, info.MinBuffer + 10));
    EXPECT_EQ(lib::GetConfig(lib::kConfigBuffer), static_cast<std::uint32_t>(info.MinBuffer + 10));
    EXPECT_EQ(lib::GetConfig(lib::kConfigUpdatePeriod), 0u);
    // 99 is no known setting and is refused, not silently accepted.
    EXPECT_FALSE(lib::SetConfig(99, 1));
    EXPECT_TRUE(lib::Update());
}

TEST_F(AudioLibraryCallsTest, SynthStreamsFontsAndEvents) {
    const lib::Handle font = lib::MIDI_FontInit(dir_.Write("Fonts/Sine.sf2", SineFont("sine", 100)), 0);
    ASSERT_NE(font, 0u);
    // A decoding stream counts as playing from its creation, with no ChannelPlay; its sound is
    // rendered only when the test pulls it.
    const lib::Handle stream = lib::MIDI_StreamCreate(1, lib::kStreamDecode, 44100);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(lib::ChannelIsActive(stream), lib::kActivePlaying);
    const lib::MidiFont fonts[] = {{font, -1, 0}};
    ASSERT_TRUE(lib::MIDI_StreamSetFonts(stream, fonts, 1));
    // The parameter packs two numbers: the key in the low half and the strength in the upper half.
    // Key 69 with 127 gives 0x7F0045.
    ASSERT_TRUE(lib::MIDI_StreamEvent(stream, 0, lib::kMidiEventNote, 69 | (127u << 16)));
    // Measuring starts at frame 1024, so the first moments of the note do not lower the level.
    EXPECT_GT(Rms(Pull(stream, 4096), 2, 1024, 4096), 0.01);
    ASSERT_TRUE(lib::MIDI_StreamEvent(stream, 0, lib::kMidiEventNote, 69));  // the key alone releases it
    // The samples are thrown away. Rendering 8192 frames, about 0.19 s, gives the released note
    // time to die out; without it the voice could still be counted below.
    Pull(stream, 8192);
    EXPECT_EQ(audio::ActiveVoices(stream), 0);
    for (std::int32_t code : {lib::kMidiEventProgram, lib::kMidiEventDrums, lib::kMidiEventBank, lib::kMidiEventVolume,
                              lib::kMidiEventPan, lib::kMidiEventNotesOff})
        EXPECT_TRUE(lib::MIDI_StreamEvent(stream, 0, code, 0)) << code;
    EXPECT_FALSE(lib::MIDI_StreamEvent(stream, 0, 77, 0));
    // Key 200 lies outside the MIDI range of 0 to 127, so a known event with a bad value fails
    // just as the unknown event 77 does.
    EXPECT_FALSE(lib::MIDI_StreamEvent(stream, 0, lib::kMidiEventNote, 200));
    EXPECT_TRUE(lib::MIDI_FontFree(font));
    EXPECT_FALSE(lib::MIDI_FontFree(font));
    EXPECT_EQ(lib::MIDI_FontInit(dir_ / "none.sf2", 0), 0u);
}

TEST_F(AudioLibraryCallsTest, FileStreamsByTheProgramsPaths) {
    // 2205 stereo frames last 50 ms at 44100 Hz, which keeps the real-time playback further down
    // short.
    dir_.Write("Audio/Test.wav", WavBytes(44100, 2, std::vector<std::int16_t>(2 * 2205, 5000)));
    // The program names files with "\" and in its own letter case.
    const std::string programPath = dir_.Path() + "\\audio\\TEST.WAV";
    const lib::Handle decoding = lib::StreamCreateFile(false, programPath, 0, 0, lib::kStreamDecode);
    ASSERT_NE(decoding, 0u);
    std::vector<std::int16_t> buf(8);
    // The count is in bytes: 16 bytes are the 8 samples that the buffer holds, or 4 stereo frames.
    EXPECT_EQ(audio::GetData(decoding, buf.data(), 16), 16);
    EXPECT_EQ(buf[0], 5000);
    EXPECT_TRUE(lib::ChannelSetPosition(decoding, 0));
    EXPECT_TRUE(lib::StreamFree(decoding));

    const lib::Handle test = lib::StreamCreateFile(false, programPath, 0, 0, lib::kStreamAutoFree);
    ASSERT_NE(test, 0u);
    ASSERT_TRUE(lib::ChannelPlay(test, true));
    EXPECT_EQ(lib::ChannelIsActive(test), lib::kActivePlaying);
    // Playback runs on its own clock, so the end is waited for. The handle must still answer with
    // the stopped state afterwards, although the stream was opened with kStreamAutoFree and is not
    // freed here.
    WaitUntil([&] { return lib::ChannelIsActive(test) != lib::kActivePlaying; });
    EXPECT_EQ(lib::ChannelIsActive(test), lib::kActiveStopped);
    EXPECT_EQ(lib::StreamCreateFile(false, dir_.Path() + "\\audio\\missing.wav", 0, 0, 0), 0u);

    const std::string bytes = WavBytes(22050, 1, std::vector<std::int16_t>(100, 7));
    // With true as the first argument the string holds the file's contents instead of its path.
    const lib::Handle mem = lib::StreamCreateFile(true, bytes, 0, 0, lib::kStreamDecode);
    ASSERT_NE(mem, 0u);
    EXPECT_EQ(audio::GetData(mem, buf.data(), 4), 4);
    EXPECT_EQ(buf[0], 7);
}

TEST_F(AudioLibraryCallsTest, StreamPositionsAreCountedInBytes) {
    // Frame f holds f on the left and -f on the right, so one decoded pair shows both where
    // reading began and whether the sides are in order.
    std::vector<std::int16_t> ramp;
    for (std::int16_t f = 0; f < 1000; ++f) {
        ramp.push_back(f);
        ramp.push_back(static_cast<std::int16_t>(-f));
    }
    const std::string bytes = WavBytes(44100, 2, ramp);
    const lib::Handle s = lib::StreamCreateFile(true, bytes, 0, 0, lib::kStreamDecode);
    ASSERT_NE(s, 0u);
    ASSERT_TRUE(SetStreamPosition(s, 400));  // 100 stereo frames of 16 bits
    std::vector<std::int16_t> buf(2);
    ASSERT_EQ(audio::GetData(s, buf.data(), 4), 4);
    EXPECT_EQ(buf[0], 100);
    EXPECT_EQ(buf[1], -100);
    // A negative position and a zero handle both give false.
    EXPECT_FALSE(SetStreamPosition(s, -4));
    EXPECT_FALSE(SetStreamPosition(0, 0));
}

TEST_F(AudioLibraryCallsTest, EffectsByTypeNumberAndRecord) {
    // The stream only has to exist so that effects can be attached to it; its samples are not
    // pulled in this test.
    SampleFeed feed{std::vector<std::int16_t>(2 * 8192, 3000)};
    const lib::Handle s = CreateFeedStream(feed, 44100);
    for (std::int32_t type : {FXType_Chorus, FXType_Distortion, FXType_Echo, FXType_Flanger, FXType_Reverb}) {
        SCOPED_TRACE(type);
        const lib::Handle fx = lib::ChannelSetFX(s, type, 0);
        ASSERT_NE(fx, 0u);
        // FXSetParameters takes a pointer without a length, so both sides must agree on the size
        // of each record. A program record shorter than the library's would be read past its end.
        EXPECT_EQ(static_cast<std::int32_t>(audio::FxRecordSize(fx)), FXRecordSize(type));
        EXPECT_TRUE(lib::ChannelRemoveFX(s, fx));
    }
    // Types 1 and 5 belong to no effect the program uses; the types in use are 0, 2, 3, 4 and 8.
    EXPECT_EQ(lib::ChannelSetFX(s, 1, 0), 0u);
    EXPECT_EQ(lib::ErrorGetCode(), lib::kErrorUnknown);
    EXPECT_EQ(lib::ChannelSetFX(s, 5, 0), 0u);

    // The program's own records go in byte for byte.
    FXEchoRecord echo;
    echo.WetDryMix = 0;
    const lib::Handle fx = lib::ChannelSetFX(s, FXType_Echo, 3);
    const std::string rec = RecordBytes(echo);
    ASSERT_TRUE(lib::FXSetParameters(fx, rec.data()));
    // 20 bytes is the size of an echo record, and GetFxParameters is told that size.
    std::string back(20, '\0');
    ASSERT_TRUE(audio::GetFxParameters(fx, back.data(), back.size()));
    EXPECT_EQ(back, rec);
    EXPECT_FALSE(lib::FXSetParameters(0, rec.data()));
}

// Names and type numbers must convert both ways without loss. A name outside the five gives an
// empty optional, and a type without a record gives size 0.
TEST(FXRecords, NamesTypesSizesAndPriorities) {
    struct Case {
        std::string_view name;
        std::int32_t type, size;
    } const cases[] = {{"GUID_DSFX_STANDARD_CHORUS", 0, 28},
                       {"GUID_DSFX_STANDARD_DISTORTION", 2, 20},
                       {"GUID_DSFX_STANDARD_ECHO", 3, 20},
                       {"GUID_DSFX_STANDARD_FLANGER", 4, 28},
                       {"GUID_DSFX_WAVES_REVERB", 8, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FXTypeFromName(c.name), c.type);
        EXPECT_EQ(FXNameFromType(c.type), c.name);
        EXPECT_EQ(FXRecordSize(c.type), c.size);
    }
    EXPECT_FALSE(FXTypeFromName("GUID_DSFX_STANDARD_GARGLE").has_value());
    EXPECT_EQ(FXRecordSize(1), 0);
    // The entries are type numbers, so the order reads flanger, distortion, chorus, echo, reverb.
    EXPECT_EQ(FXPriorityOrder, (std::array<std::int32_t, 5>{4, 2, 0, 3, 8}));
}

TEST(FXRecords, DefaultsAndByteLayout) {
    EXPECT_EQ(RecordBytes(FXReverbRecord{}).size(), 16u);
    EXPECT_EQ(RecordBytes(FXChorusRecord{}).size(), 28u);
    EXPECT_EQ(RecordBytes(FXFlangerRecord{}).size(), 28u);
    EXPECT_EQ(RecordBytes(FXEchoRecord{}).size(), 20u);
    EXPECT_EQ(RecordBytes(FXDistortionRecord{}).size(), 20u);
    // The flanger default: 50, 100, 0, 1.0, waveform 1, 2, phase 2.
    const std::string flanger = RecordBytes(FXFlangerRecord{});
    // The length is passed because the bytes contain zeros: built from the bare literal, the
    // string would stop at the first byte and be empty. Seven fields of 4 bytes make 28.
    const std::string expected("\x00\x00\x48\x42\x00\x00\xC8\x42\x00\x00\x00\x00\x00\x00\x80\x3F"
                               "\x01\x00\x00\x00\x00\x00\x00\x40\x02\x00\x00\x00", 28);
    EXPECT_EQ(flanger, expected);

    FXDistortionRecord d;
    d.Edge = 77.5f;
    // Only Edge was changed, so the round trip must bring back 77.5 and leave the cutoff at its
    // default of 8000.
    io::BinaryReader r(RecordBytes(d));
    FXDistortionRecord back;
    ReadRecord(r, back);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(back.Edge, 77.5f);
    EXPECT_EQ(back.PreLowpassCutoff, 8000.0f);

    // Ten bytes cannot fill a chorus record of 28. The read must fail and leave the target as it
    // was, so the 42 survives.
    io::BinaryReader shortReader(std::string(10, '\0'));
    FXChorusRecord untouched;
    untouched.Depth = 42;
    ReadRecord(shortReader, untouched);
    EXPECT_FALSE(shortReader.Ok());
    EXPECT_EQ(untouched.Depth, 42.0f);
}

}  // namespace
}  // namespace mvr::test
