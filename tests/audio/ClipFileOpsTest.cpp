// Clip changes through new files: the import, the gain change (message 1700) and
// the split (message 1702) through the program's own dispatcher, over a
// temporary projects audio folder; the status window and the main windows
// through the frame and the exports' window hooks, as the main window installs
// them.

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "audio/AudioFiles.h"
#include "audio/ClipFileOps.h"
#include "audio/WavClipFormat.h"
#include "audio/WavTestFiles.h"
#include "model/TempoChangeClass.h"
#include "project/ProjectTestSupport.h"
#include "transport/ExportServices.h"

namespace mvr::test {
namespace {

// Reads the four bytes from `at` with no bounds check, so the string must reach at + 4. The tests
// use it on the two sizes a WAV header holds: the RIFF size at 4 and the data size just before the
// samples.
std::uint32_t LE32(const std::string& s, std::size_t at) {
    return io::LoadUInt32LE(reinterpret_cast<const unsigned char*>(s.data() + at));
}
// The bytes go through unsigned char so that one of 0x80 or more cannot sign-extend over the
// other. The final cast gives the sign: FE FF becomes 0xFFFE and reads as -2.
std::int16_t LE16(const std::string& s, std::size_t at) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8));
}

// The files here: PCM at 44,100 Hz unless said otherwise.
WavLayout Layout(std::uint16_t channels, std::uint16_t bits = 16, std::uint16_t tag = 1, std::uint32_t rate = 44100) {
    // The bits and the format tag are set independently of the sample bytes a test supplies, so a
    // layout can describe a file wrongly on purpose, such as 16-bit samples under the float tag 3.
    WavLayout l;
    l.Channels = channels;
    l.BitsPerSample = bits;
    l.FormatTag = tag;
    l.SampleRate = rate;
    return l;
}
// Sets the size the data chunk's header claims, whatever the number of bytes that follow. Like the
// three helpers below it changes its own copy and returns it, so the calls can be nested and the
// base layout stays as it was.
WavLayout WithDataSize(WavLayout l, std::uint32_t sizeField) {
    l.DataSizeField = sizeField;
    return l;
}
// Sets the length of the fmt chunk: 12 makes one too short for PCM, 40 the extensible form with
// its sub-format.
WavLayout WithFmtBytes(WavLayout l, std::uint32_t fmtBytes) {
    l.FmtBytes = fmtBytes;
    return l;
}
WavLayout DataFirst(WavLayout l) {
    l.DataFirst = true;
    return l;
}
// Takes a complete chunk, header included, as ChunkBytes makes it. The samples then start later
// than byte 44 by that chunk's size.
WavLayout WithChunk(WavLayout l, const std::string& chunkBeforeData) {
    l.ChunksBeforeData = chunkBeforeData;
    return l;
}

// 16-bit samples of a ramp that tells every frame from its neighbours.
std::string Ramp(std::size_t frames, int channels) {
    // Neighbouring frames differ by 7 and the two channels by 1: stereo starts 0, 1, 7, 8, 14, 15.
    // A cut that is off by a frame or swaps the channels therefore shows in a comparison. The
    // remainder keeps the values within 16 bits, and the pattern repeats only after 30,011 frames.
    std::vector<std::int16_t> samples;
    for (std::size_t k = 0; k < frames; ++k)
        for (int c = 0; c < channels; ++c) samples.push_back(static_cast<std::int16_t>((k * 7 + static_cast<std::size_t>(c)) % 30011));
    return PcmBytes(samples);
}

// Fixture with one audio channel and an audio folder of its own. Two logs are kept: `windows` for
// the main windows' switches and the base's `views.log` for the frame's calls. ExpectWindowsBack
// compares both in full, so a test that runs several operations must clear both before each one.
class ClipFileOpsTest : public ProjectTest {
protected:
    CallLog windows;  // the main windows' switches and the status window, in order
    std::int32_t slot = -1;
    std::int32_t channelID = 0;

    void SetUp() override {
        ProjectTest::SetUp();
        // These hooks capture the fixture, so TearDown has to take them out again before the
        // object goes.
        ExportWindows& w = ExportViews();
        w.DisableMainWindows = [this] { windows.push_back("disable"); };
        w.EnableMainWindows = [this] { windows.push_back("enable"); };
        slot = AddAudioChannel("Voice");
        channelID = Rec(slot).ChannelID;
        // The project number is the first part of the audio files' names, which is why Name builds
        // "3-0.wav", "3-1.wav" and so on.
        ProjectID = 3;
        AudioFilesCreated = 0;
        // Drops what adding the channel may have logged, so that the first operation starts with
        // an empty log.
        views.log.clear();
    }
    void TearDown() override {
        // Runs before the base's clean-up, while the log that the hooks write to still exists.
        ResetExportServices();
        ProjectTest::TearDown();
    }

    std::string Name(std::int32_t n, const char* ext = ".wav") const {
        return "3-" + std::to_string(n) + ext;
    }
    // Writes through the temporary folder's "audio/" while Exists and Files look in Audio(); the
    // tests rely on both being the same folder. Returns the path written.
    std::string Put(std::int32_t n, const std::string& bytes) { return dir.Write("audio/" + Name(n), bytes); }
    std::string Read(std::int32_t n, const char* ext = ".wav") const { return dir.Read("audio/" + Name(n, ext)); }
    bool Exists(std::int32_t n, const char* ext = ".wav") const {
        return std::filesystem::exists(Audio() + "/" + Name(n, ext));
    }
    // Looks at one level only and lists folders too. A folder that a test puts in a file's way
    // counts by its name, but its content does not.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(Audio())) names.insert(e.path().filename().string());
        return names;
    }

    // A clip of the channel at Start over file FileN; its event ID.
    std::int32_t AddClip(double start, std::int32_t fileN, std::int32_t lengthMS, std::int32_t fadeIn = -1,
                         std::int32_t fadeOut = -1, std::int16_t take = 0) {
        // A fade of -1 means that the clip has none. The event's ID is returned, not its index,
        // because the messages name a clip by its ID.
        AudioClipData clip;
        clip.LengthMS = lengthMS;
        clip.FadeInEndMS = fadeIn;
        clip.FadeOutStartMS = fadeOut;
        clip.Take = take;
        clip.FileN = fileN;
        const std::int32_t index = Events(slot).AddNewEvent(EventType_AudioClip, start, &clip);
        return Events(slot).GetEvent_ID(index);
    }
    // Deletes the first event until FirstEventI goes negative. The ID is looked up anew for each
    // deletion, since another event has become the first by then. It removes events of every type,
    // not just clips.
    void ClearClips() const {
        ChannelClass& cc = Events(slot);
        while (cc.FirstEventI >= 0) cc.DeleteEvent(cc.GetEvent_ID(cc.FirstEventI), cc.FirstEventI);
    }
    // Holds a copy of the clip's data, so a list taken before an operation stays readable after
    // the events have changed.
    struct Clip {
        double start;
        AudioClipData data;
    };
    std::vector<Clip> Clips() const {
        std::vector<Clip> clips;
        // The type is tested before std::get, which would throw for an event that holds other
        // data. Returning true keeps the walk going to the last event.
        Events(slot).ForEachEventInOrder([&](std::int32_t, double start, std::int32_t type, std::int32_t, const EventData& d) {
            if (type == EventType_AudioClip) clips.push_back({start, *std::get<const AudioClipData*>(d)});
            return true;
        });
        return clips;
    }

    // Every operation ends with the status window gone and the main windows on
    // (an import that refuses its file has not switched them off yet).
    void ExpectWindowsBack(const std::string& status, bool switchedOff = true) const {
        // An exact comparison: one status window with this text, then its removal, and no other
        // frame call. The two logs are separate, so the order between the status window and the
        // main windows' switches is not checked.
        EXPECT_EQ(views.With("frame."), (CallLog{"frame.ShowStatus(" + status + ",,1)", "frame.UnloadStatus()"}));
        EXPECT_EQ(windows, (switchedOff ? CallLog{"disable", "enable"} : CallLog{}));
    }
};

// --- Split --------------------------------------------------------------------------------

TEST_F(ClipFileOpsTest, ASplitWritesTwoFilesWithTheirOwnSizesAndTwoClipsWhereTheHalvesWere) {
    // At 44,100 Hz 16-bit stereo a millisecond is 176.4 bytes and a frame 4 bytes. 1000 ms is
    // 176,400 bytes exactly; 3 ms is 529.2, cut down to 132 whole frames.
    const struct {
        const char* what;
        std::int32_t splitMS;
        std::size_t firstBytes;
        bool tempoChange;
    } cases[] = {
        {"at 1000 ms", 1000, 176400, false},
        {"at 1000 ms across a tempo change", 1000, 176400, true},
        {"at 3 ms: 529.2 bytes are 528, whole frames", 3, 528, false},
    };
    const std::string samples = Ramp(88200, 2);  // 2000 ms of stereo
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty folder lets file 0 be written again and makes 1 and 2 the free numbers in each
        // case.
        std::filesystem::remove_all(Audio());
        std::filesystem::create_directories(Audio());
        ClearClips();
        // The tempo change of the second case must not reach the third, whose expected start
        // assumes 120 BPM throughout.
        TempoMap.Clear();
        SendMsg(Msg_SetTempo, 120);
        if (c.tempoChange) SendMsg(Msg_AddTempoChange, 2.5, 60);
        AudioFilesCreated = 0;
        // The extra LIST chunk makes sure that the split finds the data by walking the chunks and
        // does not assume it at byte 44.
        Put(0, WavFileBytes(WithChunk(Layout(2), ChunkBytes("LIST", "abcd")), samples));
        const std::int32_t id = AddClip(2.0, 0, 2000, 200, 1500, 2);
        views.log.clear();
        windows.clear();

        SendMsg(Msg_SplitAudioClip, channelID, id, c.splitMS);

        ASSERT_FALSE(LastMsgFailure()) << LastMsgFailure()->What;
        ExpectWindowsBack("Splitting file");
        const std::vector<Clip> clips = Clips();
        ASSERT_EQ(clips.size(), 2u);
        // Two consecutive free numbers, neither of which existed when chosen.
        EXPECT_EQ(clips[0].data.FileN, 1);
        EXPECT_EQ(clips[1].data.FileN, 2);
        EXPECT_EQ(AudioFilesCreated, 2);
        const std::string first = Read(1);
        const std::string second = Read(2);
        // The LIST chunk adds 8 bytes of header and 4 of content. The data chunk's name is then at
        // 48, its size at 52 and the first sample at 56.
        const std::size_t header = 44 + 12;
        EXPECT_EQ(LE32(first, header - 4), c.firstBytes);
        // The two parts add up to the source with nothing lost or doubled: for the 3 ms case 528 +
        // 352,272 = 352,800 bytes.
        EXPECT_EQ(LE32(second, header - 4), samples.size() - c.firstBytes);
        EXPECT_EQ(LE32(first, 4), first.size() - 8);
        EXPECT_EQ(LE32(second, 4), second.size() - 8);
        EXPECT_EQ(first.substr(header), samples.substr(0, c.firstBytes));
        EXPECT_EQ(second.substr(header), samples.substr(c.firstBytes));
        // The chunks before the data as they were, up to the data chunk's name.
        EXPECT_EQ(first.substr(8, header - 12), Read(0).substr(8, header - 12));
        EXPECT_EQ(second.substr(8, header - 12), Read(0).substr(8, header - 12));
        EXPECT_TRUE(Exists(1, ".snp"));
        EXPECT_TRUE(Exists(2, ".snp"));
        EXPECT_TRUE(Exists(0));  // the old file stays for undo

        // The first part keeps the start and the fade-in; the second starts
        // SplitMS later in song time and keeps the rest of the fade-out.
        EXPECT_EQ(clips[0].start, 2.0);
        EXPECT_EQ(clips[0].data.FadeInEndMS, 200);
        EXPECT_EQ(clips[0].data.FadeOutStartMS, -1);
        EXPECT_EQ(clips[1].data.FadeInEndMS, -1);
        // Fade positions count from the clip's own start, so the second part's moves back by the
        // time cut off before it: 1500 becomes 500, or 1497 for the 3 ms split.
        EXPECT_EQ(clips[1].data.FadeOutStartMS, 1500 - c.splitMS);
        EXPECT_EQ(clips[0].data.Take, 2);
        EXPECT_EQ(clips[1].data.Take, 2);
        // 120 BPM: beat 2 is 1000 ms; with 60 BPM from beat 2.5 (1250 ms), 2000 ms is beat 3.25.
        if (c.splitMS == 1000) {
            EXPECT_EQ(clips[0].data.LengthMS, 1000);
            EXPECT_EQ(clips[1].data.LengthMS, 1000);
            // The second start goes through song time instead of adding beats of one tempo. Of the
            // 1000 ms after beat 2, the first 250 cover half a beat at 120 BPM and the other 750
            // three quarters of a beat at 60 BPM.
            EXPECT_DOUBLE_EQ(clips[1].start, c.tempoChange ? 3.25 : 4.0);
        } else {
            // The start follows the 3 ms asked for, not the 2.993 ms that 528 bytes last. The
            // difference is about 0.000014 beat, which the tolerance is tight enough to catch.
            EXPECT_NEAR(clips[1].start, 2.0 + 3.0 / 500.0, 1e-9);
        }
    }
}

TEST_F(ClipFileOpsTest, ASplitThatWouldLeaveAPartWithoutDataLeavesTheClipWhole) {
    Put(0, WavFileBytes(Layout(2), Ramp(88200, 2)));
    const std::int32_t id = AddClip(1.0, 0, 2000);
    // The clip's file lasts 2000 ms. A split at 0 would leave the first part empty and one at 2000
    // the second; 2500 and -10 lie outside the file.
    for (const std::int32_t at : {0, 2000, 2500, -10}) {
        SCOPED_TRACE(at);
        ui.messages.clear();
        views.log.clear();
        windows.clear();
        SendMsg(Msg_SplitAudioClip, channelID, id, at);
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Error spliting file"});
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
        ASSERT_EQ(Clips().size(), 1u);
        EXPECT_EQ(Clips()[0].data.FileN, 0);
        // Neither a half-written part nor an overview may stay behind, or the next free number
        // would move on.
        EXPECT_EQ(Files(), std::set<std::string>{"3-0.wav"});
        EXPECT_EQ(AudioFilesCreated, 0);
        ExpectWindowsBack("Splitting file");
    }
}

TEST_F(ClipFileOpsTest, SplitWavFileRefusesWhatIsNoPcmWav) {
    const std::string target1 = Audio() + "/a.wav";
    const std::string target2 = Audio() + "/b.wav";
    // Cut to 36 bytes in the list below, this file keeps its 12-byte RIFF header and 24-byte fmt
    // chunk and loses the data chunk.
    const std::string pcm = WavFileBytes(Layout(2), Ramp(100, 2));
    for (const auto& [what, content] : std::vector<std::pair<std::string, std::string>>{
             {"a float file", WavFileBytes(Layout(2, 16, 3), Ramp(100, 2))},
             {"no WAV at all", "not a wav file"},
             {"no data chunk", pcm.substr(0, 36)},
             {"a 12-byte fmt chunk", WavFileBytes(WithFmtBytes(Layout(2), 12), Ramp(100, 2))},
             {"a rate of 50 Hz", WavFileBytes(Layout(2, 16, 1, 50), Ramp(100, 2))},
             {"a rate of 0", WavFileBytes(Layout(2, 16, 1, 0), Ramp(100, 2))}}) {
        SCOPED_TRACE(what);
        const std::string source = dir.Write("audio/source.wav", content);
        // At 44,100 Hz the 100 frames last about 2.27 ms, so a split at 1 ms falls inside them.
        // The refusal of those files is then due to their format and not to the split point.
        EXPECT_FALSE(Split_WavFile(source, target1, target2, 1));
        EXPECT_FALSE(std::filesystem::exists(target1));
        EXPECT_FALSE(std::filesystem::exists(target2));
    }
    EXPECT_FALSE(Split_WavFile(Audio() + "/missing.wav", target1, target2, 1));
}

// The recorder's placeholder size and a file cut short: the split takes the
// whole frames present.
TEST_F(ClipFileOpsTest, ASplitTakesTheDataThatIsThere) {
    const std::string samples = Ramp(1000, 2);
    // The samples are 4000 bytes. The size 1234 holds 308 whole frames, 1232 bytes; 5 ms is 882
    // bytes, cut to 880, which leaves 352. The file cut at 3001 bytes has 3000 in whole frames; 10
    // ms is exactly 1764, which leaves 1236.
    const struct {
        const char* what;
        std::string source;
        std::int32_t splitMS;
        std::size_t first, second;
    } cases[] = {
        {"the placeholder size 1234", WavFileBytes(WithDataSize(Layout(2), 1234), samples), 5, 880, 352},
        {"a file cut inside a frame", WavFileBytes(Layout(2), samples).substr(0, 44 + 3001), 10, 1764, 1236},
        {"the format after the data: plain headers", WavFileBytes(DataFirst(Layout(2)), samples), 5, 880, 3120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = dir.Write("audio/source.wav", c.source);
        ASSERT_TRUE(Split_WavFile(source, Audio() + "/a.wav", Audio() + "/b.wav", c.splitMS));
        const std::string a = dir.Read("audio/a.wav");
        const std::string b = dir.Read("audio/b.wav");
        EXPECT_EQ(a.size(), 44 + c.first);
        EXPECT_EQ(b.size(), 44 + c.second);
        EXPECT_EQ(LE32(a, 40), c.first);
        EXPECT_EQ(LE32(b, 40), c.second);
        EXPECT_EQ(LE32(a, 4), a.size() - 8);
        EXPECT_EQ(LE32(b, 4), b.size() - 8);
        EXPECT_EQ(a.substr(44), samples.substr(0, c.first));
        // The second part starts at the very byte where the first ends, and stops at the last
        // whole frame.
        EXPECT_EQ(b.substr(44), samples.substr(c.first, c.second));
        for (const char* half : {"/a.wav", "/b.wav"}) {
            // The halves are also read back with the program's own reader, which shows that the
            // new headers are usable as clips.
            const std::optional<WavClipFormat> format = ReadWavClipFormat(Audio() + half);
            ASSERT_TRUE(format);
            EXPECT_TRUE(format->Is16BitPcm());
            EXPECT_EQ(format->Channels, 2);
        }
    }
}

// --- Gain ---------------------------------------------------------------------------------

TEST_F(ClipFileOpsTest, AGainChangeWritesScaledSamplesToANewFileAndRepointsTheClip) {
    // The odd values give halves that test the rounding: at 0.5, 3 becomes 1.5 and rounds to 2,
    // while 5 becomes 2.5 and also rounds to 2. At 2.0, 20000 would be 40000 and is clipped to
    // 32767.
    const std::vector<std::int16_t> in = {-3, 3, 20000, -20000, 5, -5, 32767, -32768};
    const struct {
        double factor;
        std::vector<std::int16_t> out;
    } cases[] = {
        {0.5, {-2, 2, 10000, -10000, 2, -2, 16384, -16384}},  // halves to even
        {2.0, {-6, 6, 32767, -32768, 10, -10, 32767, -32768}},
        {1.5, {-4, 4, 30000, -30000, 8, -8, 32767, -32768}},
    };
    const std::string samples = PcmBytes(in);
    std::int32_t fileN = 0;
    // The samples are there twice, 16 bytes each, so that the checks at 44 and at 44 + 16 cover
    // the data to its end.
    Put(0, WavFileBytes(Layout(2), samples + samples));
    // The 32 bytes last about 0.18 ms, so a length of 1234 after the change cannot have come from
    // the file.
    const std::int32_t id = AddClip(0.0, 0, 1234, 100, 900, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        views.log.clear();
        windows.clear();
        const std::string before = Read(fileN);
        SendMsg(Msg_SetAudioClipVolume, channelID, id, c.factor);

        ASSERT_EQ(Clips().size(), 1u);
        const AudioClipData clip = Clips()[0].data;
        EXPECT_EQ(clip.FileN, fileN + 1);
        // Only the file changes: the length is the clip's, not the overview's.
        EXPECT_EQ(clip.LengthMS, 1234);
        EXPECT_EQ(clip.FadeInEndMS, 100);
        EXPECT_EQ(clip.FadeOutStartMS, 900);
        EXPECT_EQ(clip.Take, 1);
        // The counter is not reset between the factors, so it rises with the file numbers: 1, 2,
        // 3.
        EXPECT_EQ(AudioFilesCreated, fileN + 1);
        // The clip's former file must stay byte for byte as it was, since undo can point the clip
        // back to it.
        EXPECT_EQ(Read(fileN), before);
        const std::string out = Read(clip.FileN);
        ASSERT_EQ(out.size(), 44 + 32u);
        EXPECT_EQ(out.substr(0, 44), Read(0).substr(0, 44));
        for (std::size_t i = 0; i < in.size(); ++i) {
            EXPECT_EQ(LE16(out, 44 + 2 * i), c.out[i]) << in[i];
            EXPECT_EQ(LE16(out, 44 + 16 + 2 * i), c.out[i]) << in[i];
        }
        EXPECT_TRUE(Exists(clip.FileN, ".snp"));
        ExpectWindowsBack("Changing volume");
        // The next factor applies to the file of factor 1 again.
        fileN = clip.FileN;
        // Without this the factor 2.0 would scale samples already halved: 3 would go to 2 and then
        // to 4, not to the expected 6.
        Put(fileN, Read(0));
    }
}

TEST_F(ClipFileOpsTest, AGainTargetHoldsTheDataThatIsThereAndTheSizeItHas) {
    const std::string samples = Ramp(1000, 2);
    // The target gets the smaller of the claimed size and what is present, in whole frames: 1234
    // gives 1232, 100,000 gives the 4000 there are, and 3001 gives 3000. A chunk after the data is
    // not carried over.
    const struct {
        const char* what;
        std::string source;
        std::size_t dataBytes;
    } cases[] = {
        {"the recorder's placeholder size", WavFileBytes(WithDataSize(Layout(2), 1234), samples), 1232},
        {"a size past the end of the file", WavFileBytes(WithDataSize(Layout(2), 100000), samples), 4000},
        {"a file cut inside a frame", WavFileBytes(Layout(2), samples).substr(0, 44 + 3001), 3000},
        {"a chunk after the data", WavFileBytes(Layout(2), samples) + ChunkBytes("LIST", "abcd"), 4000},
        {"the format after the data: a plain header", WavFileBytes(DataFirst(Layout(2)), samples), 4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = dir.Write("audio/source.wav", c.source);
        const std::string target = Audio() + "/target.wav";
        // A factor of 1.0 leaves the samples unchanged, so the output can be compared with the
        // ramp directly.
        ASSERT_TRUE(Apply_WavGain(source, target, 1.0));
        const std::string out = dir.Read("audio/target.wav");
        EXPECT_EQ(out.size(), 44 + c.dataBytes);
        EXPECT_EQ(LE32(out, 40), c.dataBytes);
        EXPECT_EQ(LE32(out, 4), out.size() - 8);
        EXPECT_EQ(out.substr(44), samples.substr(0, c.dataBytes));
        const std::optional<WavClipFormat> format = ReadWavClipFormat(target);
        ASSERT_TRUE(format);
        EXPECT_TRUE(format->Is16BitPcm());
        EXPECT_EQ(format->Channels, 2);
    }
}

TEST_F(ClipFileOpsTest, AGainChangeThatCannotBeCompletedLeavesTheClipAndItsFile) {
    const std::string good = WavFileBytes(Layout(2), Ramp(4410, 2));
    const struct {
        const char* what;
        std::string file;  // the clip's file; empty: none
        bool overviewFails;
        std::vector<std::string> messages;
        ui::Icon icon;
    } cases[] = {
        {"the clip's file is missing", "", false, {"Error creating file"}, ui::Icon::Error},
        {"the overview cannot be written", good, true, {"Error creating file"}, ui::Icon::Error},
        {"an 8-bit file", WavFileBytes(Layout(1, 8), std::string(1000, '\x80')), false, {"Error creating file"}, ui::Icon::Error},
        {"a 12-byte fmt chunk", WavFileBytes(WithFmtBytes(Layout(2), 12), Ramp(100, 2)), false, {"Error creating file"},
         ui::Icon::Error},
        {"a rate of 0", WavFileBytes(Layout(2, 16, 1, 0), Ramp(100, 2)), false, {"Error creating file"}, ui::Icon::Error},
        {"no WAV file", "RIFX and more", false, {"Invalid file"}, ui::Icon::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Audio());
        std::filesystem::create_directories(Audio());
        ClearClips();
        ui.messages.clear();
        views.log.clear();
        windows.clear();
        if (!c.file.empty()) Put(0, c.file);
        // The new number's overview cannot be written: a folder (not empty, so
        // that the failed overview cannot remove it) has its name.
        if (c.overviewFails) std::filesystem::create_directories(Audio() + "/3-1.snp/x");
        // Taken after the blocking folder was made, so its name is in both lists. A "3-1.wav" left
        // over from the failed change would show as a difference.
        const std::set<std::string> before = Files();
        const std::int32_t id = AddClip(0.0, 0, 100);

        SendMsg(Msg_SetAudioClipVolume, channelID, id, 0.5);

        ASSERT_EQ(Clips().size(), 1u);
        EXPECT_EQ(Clips()[0].data.FileN, 0);
        EXPECT_EQ(Files(), before);
        if (!c.file.empty()) {
            EXPECT_EQ(Read(0), c.file);
        }
        EXPECT_EQ(AudioFilesCreated, 0);
        EXPECT_EQ(ui.Texts(), c.messages);
        ASSERT_EQ(ui.messages.size(), 1u);
        // The icon tells the two refusals apart: a file that is no WAV gives "Invalid file"
        // without an icon, the other failures an error icon.
        EXPECT_EQ(ui.messages[0].icon, c.icon);
        ExpectWindowsBack("Changing volume");
    }
}

// --- Import -------------------------------------------------------------------------------

TEST_F(ClipFileOpsTest, AnImportCopiesTheFileUnderTheFirstFreeNumberWithItsOverview) {
    // The content is no WAV at all; the name alone makes number 0 taken.
    Put(0, "taken");
    // 22,050 mono frames at 22,050 Hz last one second, hence the 1000 ms below. A length worked
    // out with a fixed 44,100 Hz would come out as 500.
    const std::string bytes = WavFileBytes(Layout(1, 16, 1, 22050), Ramp(22050, 1));
    const std::string source = dir.Write("take.wav", bytes);
    std::int32_t fileN = -1;
    std::int32_t lengthMS = -1;
    EXPECT_TRUE(Import_WavFile(source, fileN, lengthMS));
    EXPECT_EQ(fileN, 1);
    EXPECT_EQ(lengthMS, 1000);
    // A file that is 16-bit PCM already is copied unchanged, header included; only other sample
    // formats are converted.
    EXPECT_EQ(Read(1), bytes);
    EXPECT_TRUE(Exists(1, ".snp"));
    EXPECT_EQ(AudioFilesCreated, 1);
    EXPECT_TRUE(ui.messages.empty());
    ExpectWindowsBack("Loading wav file");
}

TEST_F(ClipFileOpsTest, AnImportOfAFileThatCannotBeTakenLeavesNoFile) {
    const std::string kTaken =
        "WAV files of 16, 24 or 32-bit integer or 32 or 64-bit floating-point samples, mono or stereo, can be "
        "imported.";
    const struct {
        const char* what;
        std::string source;
        bool targetTaken;  // the new number's name is a folder: the copy fails
        std::string message;
    } cases[] = {
        {"8-bit", WavFileBytes(Layout(1, 8), std::string(1000, '\x80')), false, "Invalid file\r\n" + kTaken},
        {"compressed", WavFileBytes(Layout(2, 16, 2), Ramp(100, 2)), false, "Invalid file\r\n" + kTaken},
        {"24-bit in four channels", WavFileBytes(Layout(4, 24), std::string(1200, '\1')), false,
         "Invalid file\r\n" + kTaken},
        {"the conversion fails", WavFileBytes(Layout(2, 24), std::string(600, '\1')), true, "Error creating file"},
        {"no WAV", "hello", false, "Invalid file"},
        {"the copy fails", WavFileBytes(Layout(2), Ramp(100, 2)), true, "Error creating file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Audio());
        std::filesystem::create_directories(Audio());
        if (c.targetTaken) std::filesystem::create_directories(Audio() + "/3-0.wav");
        ui.messages.clear();
        views.log.clear();
        windows.clear();
        const std::set<std::string> before = Files();
        std::int32_t fileN = -1;
        std::int32_t lengthMS = -1;
        // The source is written outside the audio folder, so it does not appear in Files() and
        // cannot take a number.
        EXPECT_FALSE(Import_WavFile(dir.Write("source.wav", c.source), fileN, lengthMS));
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{c.message});
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
        EXPECT_EQ(Files(), before);
        EXPECT_EQ(AudioFilesCreated, 0);
        // `targetTaken` also tells how far the import got. The two files with an accepted format
        // fail while the new file is written, when the main windows are already off; the others
        // are refused before that.
        ExpectWindowsBack("Loading wav file", c.targetTaken);
    }
}

// Samples of more bits and of floating point become the clips' 16-bit PCM,
// each rounded to the nearest value (halves to even) and clipped, at the same
// rate and channels; the overview and the length are the converted file's.
TEST_F(ClipFileOpsTest, AnImportConvertsTwentyFourAndThirtyTwoBitAndFloatSamplesTo16Bit) {
    // Copies the value's first n bytes, so n must not exceed its size. For 24 bits these are the
    // low three bytes of the 32-bit integer, which keep the sign: -512 gives 00 FE FF.
    const auto bytesOf = [](auto value, std::size_t n) {
        std::string b(n, '\0');
        std::memcpy(b.data(), &value, n);  // little-endian, as the files are
        return b;
    };
    const auto int24 = [&](std::int32_t v) { return bytesOf(v, 3); };
    const auto int32 = [&](std::int32_t v) { return bytesOf(v, 4); };
    const auto f32 = [&](float v) { return bytesOf(v, 4); };
    const auto f64 = [&](double v) { return bytesOf(v, 8); };
    // With the tag 0xFFFE the real format stands in the sub-format field of the 40-byte fmt chunk:
    // 1 for integers, 3 for floating point.
    WavLayout extensible24 = WithFmtBytes(Layout(2, 24, 0xFFFE), 40);
    extensible24.SubFormatTag = 1;
    WavLayout extensibleFloat = WithFmtBytes(Layout(1, 32, 0xFFFE, 48000), 40);
    extensibleFloat.SubFormatTag = 3;
    // 24-bit values are divided by 256: 384 is 1.5 and becomes 2, 640 is 2.5 and also becomes 2,
    // 127 is just under a half and becomes 0. 32-bit integers are divided by 65,536, so 98,304 is
    // 1.5 again. Floats are multiplied by 32,768: 1.0 would be 32,768 and is clipped to 32,767,
    // and a NaN becomes silence.
    const struct {
        const char* what;
        WavLayout layout;
        std::string samples;
        std::vector<std::int16_t> expected;
    } cases[] = {
        {"24-bit stereo", Layout(2, 24),
         int24(0x7FFFFF) + int24(-0x800000) + int24(384) + int24(640) + int24(-384) + int24(127),
         {32767, -32768, 2, 2, -2, 0}},
        {"32-bit integer mono", Layout(1, 32), int32(0x7FFFFFFF) + int32(98304) + int32(-65536), {32767, 2, -1}},
        {"32-bit float mono", Layout(1, 32, 3),
         f32(0.5f) + f32(-1.0f) + f32(1.0f) + f32(2.0f) + f32(std::nanf("")) + f32(2.5f / 32768.0f),
         {16384, -32768, 32767, 32767, 0, 2}},
        {"64-bit float stereo", Layout(2, 64, 3), f64(0.25) + f64(-0.25) + f64(1.5 / 32768.0) + f64(-3.5 / 32768.0),
         {8192, -8192, 2, -4}},
        {"extensible 24-bit", extensible24, int24(256) + int24(-512), {1, -2}},
        {"extensible float at 48 kHz", extensibleFloat, f32(0.125f), {4096}},
    };
    // The folder is not emptied between the cases, so each import takes the next number and n is
    // both the expected file number and the count so far.
    std::int32_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        std::int32_t fileN = -1;
        std::int32_t lengthMS = -1;
        ASSERT_TRUE(Import_WavFile(dir.Write("source.wav", WavFileBytes(c.layout, c.samples)), fileN, lengthMS));
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(fileN, n);
        // The longest case has six samples in one channel, about 0.14 ms, which is 0 in whole
        // milliseconds.
        EXPECT_EQ(lengthMS, 0);
        const std::optional<WavClipFormat> format = ReadWavClipFormat(Audio() + "/" + Name(n));
        ASSERT_TRUE(format.has_value());
        EXPECT_TRUE(format->Is16BitPcm());
        EXPECT_EQ(format->Channels, c.layout.Channels);
        EXPECT_EQ(format->SampleRate, c.layout.SampleRate);
        EXPECT_EQ(format->BytesPerSec, c.layout.SampleRate * 2u * c.layout.Channels);
        const std::string file = Read(n);
        // The converted file has a plain 44-byte header even when the source's extensible header
        // is longer.
        ASSERT_EQ(file.size(), 44 + 2 * c.expected.size());
        EXPECT_EQ(LE32(file, 4), file.size() - 8);
        EXPECT_EQ(LE32(file, 40), 2 * c.expected.size());
        std::vector<std::int16_t> got;
        for (std::size_t i = 44; i + 1 < file.size(); i += 2) got.push_back(LE16(file, i));
        EXPECT_EQ(got, c.expected);
        EXPECT_TRUE(Exists(n, ".snp"));
        ++n;
    }
    EXPECT_EQ(AudioFilesCreated, n);

    // A second of 24-bit stereo: its length and overview as a 16-bit file's.
    std::string second;
    // The largest value is 44,099 * 64 = 2,822,336, well inside the 24-bit range, so no sample
    // wraps.
    for (int k = 0; k < 44100; ++k) second += int24(k * 64) + int24(-k * 64);
    views.log.clear();
    windows.clear();
    std::int32_t fileN = -1;
    std::int32_t lengthMS = -1;
    ASSERT_TRUE(Import_WavFile(dir.Write("second.wav", WavFileBytes(Layout(2, 24), second)), fileN, lengthMS));
    EXPECT_EQ(lengthMS, 1000);
    // A frame shrinks from 6 bytes to 4, so the 264,600 bytes of source samples become 176,400.
    EXPECT_EQ(Read(fileN).size(), 44u + 44100 * 4);
    ExpectWindowsBack("Loading wav file");
}

// --- Every path ---------------------------------------------------------------------------

TEST_F(ClipFileOpsTest, AClipThatIsNotThereChangesNothingAndGivesTheWindowsBack) {
    Put(0, WavFileBytes(Layout(2), Ramp(4410, 2)));
    const std::int32_t clip = AddClip(0.0, 0, 100);
    const std::int32_t other = AddAudioChannel("Other");
    // In the last case both IDs exist but do not belong together: the clip must be looked for in
    // the channel named, not in the whole song.
    const struct {
        const char* what;
        std::int32_t channel, event;
    } cases[] = {
        {"no such channel", 9999, clip},
        {"no such event", channelID, clip + 100},
        {"the event is another channel's", Rec(other).ChannelID, clip},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        views.log.clear();
        windows.clear();
        // With these arguments the main windows are switched off before the clip is found missing,
        // so this path has to switch them on again too.
        Change_AudioClipVolume(c.channel, c.event, 0.5);
        ExpectWindowsBack("Changing volume");
        views.log.clear();
        windows.clear();
        // 50 ms lies inside the 100 ms file, so the split point itself would be acceptable; what
        // stops the split is the missing clip.
        Split_AudioClip(c.channel, c.event, 50);
        ExpectWindowsBack("Splitting file");
        EXPECT_EQ(Files(), std::set<std::string>{"3-0.wav"});
        EXPECT_EQ(Clips().size(), 1u);
    }
}

}  // namespace
}  // namespace mvr::test
