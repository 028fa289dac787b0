// Importing a WAV file into a lane, through the lane menu's "Import audio
// file..." and the Open dialog's seam: the name's completion, the refusals,
// the lane and the new clip.

#include "CommandsFixture.h"

#include "audio/WavClipFormat.h"

namespace mvr::test {
namespace {

constexpr std::int32_t kImportEntry = 7;

class Import : public AudioEditorCommandsTest {
protected:
    // Right-click the lane surface at beat `beat` of lane `lane` and choose
    // "Import audio file...", the Open dialog answering `path` under `filter`.
    void ImportAt(double beat, std::int32_t lane, const std::string& path, int filter = 1) {
        // The name and the filter must be queued before the click, because the menu and the Open
        // dialog both run inside LaneClick.
        ui.fileAnswers.push_back(path);
        ui.filterAnswers.push_back(filter);
        ed->laneAnswer = kImportEntry;
        // A beat is 14 pixels wide at the zoom chosen at load, and three pixels below the top edge
        // is inside the lane. Beat 4.5 on lane 1 clicks at x 63 and y 105.
        LaneClick(2, 14 * beat, lane * ed->LanePitch() + 3);
        ed->laneAnswer = -1;
    }
};

// The dialog answers a name with no extension under filter 1, so the import works only if ".wav"
// is appended before the file is opened: the test writes no file called plain "in/tone".
TEST_F(Import, ATypedNameWithoutExtensionUnderTheWavFilterTakesWavAndAddsAPlainClipOfTheFilesLength) {
    dir.Write("in/tone.wav", RampWav(1500));
    const std::int32_t steps = Steps();

    ImportAt(4.5, 1, dir / "in/tone");

    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].title, "Import audio (WAV) file");
    EXPECT_EQ(ui.fileDialogs[0].filters,
              (std::vector<std::pair<std::string, std::string>>{{"Wav Files (*.wav)", "*.wav"},
                                                                 {"All Files (*.*)", "*.*"}}));
    EXPECT_EQ(ed->dialogsClosed, 1);
    EXPECT_TRUE(ui.messages.empty());
    const std::vector<Clip> clips = Clips();
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].start, 4.0);  // the clicked beat on the grid
    EXPECT_EQ(clips[0].data.Take, 1);
    EXPECT_EQ(clips[0].data.LengthMS, 1500);
    EXPECT_EQ(clips[0].data.FadeInEndMS, -1);
    EXPECT_EQ(clips[0].data.FadeOutStartMS, -1);
    EXPECT_EQ(clips[0].data.FileN, 0);
    // A 16-bit file is stored byte for byte, unlike the 24-bit and floating-point files further
    // down, which are rewritten as 16-bit.
    EXPECT_EQ(dir.Read("audio/3-0.wav"), dir.Read("in/tone.wav"));
    EXPECT_TRUE(std::filesystem::exists(Audio() + "/3-0.snp"));
    EXPECT_EQ(AudioFilesCreated, 1);
    // Shown unselected, and no undo step of its own.
    const std::int32_t r = RecordOf(clips[0].id);
    ASSERT_GE(r, 0);
    EXPECT_EQ(ed->ClipViews[static_cast<std::size_t>(r)].Selected, 0);
    EXPECT_EQ(ed->ClipViews[static_cast<std::size_t>(r)].LengthMS, 1500);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(SentWith(1015).size(), 1u);
    EXPECT_EQ(sent.back(), "1016(" + Ch() + ")");
}

TEST_F(Import, AMissingFileIsNamedWithTheCompletedPathAndAddsNothing) {
    const struct {
        const char* what;
        // Counted from 1 in the order of the dialog's list: 1 is the WAV filter, 2 is "All Files".
        int filter;
        std::string shown;
    } cases[] = {
        {"under \"All Files\" the name as typed", 2, dir / "in/nothing"},
        {"under the WAV filter the name with \".wav\"", 1, dir / "in/nothing.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        ImportAt(2.0, 0, dir / "in/nothing", c.filter);
        ExpectOneMessage("Can't open file: " + c.shown, ui::kProgramTitle, ui::Icon::Error);
    }
    // A file typed with its extension under "All Files" is taken as it is.
    dir.Write("in/take.wav", RampWav(500));
    ImportAt(2.0, 0, dir / "in/take.wav", 2);
    EXPECT_EQ(Clips().size(), 1u);
    EXPECT_EQ(SentWith(1015).size(), 1u);
}

// The take is the smallest of the clicked lane, the last used take plus one, and 20; an empty
// channel allows takes 0 and 1. With take 3 in use, lane 9 gives 4; with take 20 in use, lane 40
// would give 21 and is held at 20.
TEST_F(Import, TheClipGoesOnTheClickedLaneAtMostOneAfterTheLastUsedAndAtMostTake20) {
    dir.Write("in/a.wav", RampWav(500));
    const struct {
        const char* what;
        std::int16_t usedTake;  // -1: no clip yet
        std::int32_t lane;
        std::int16_t take;
    } cases[] = {
        {"first lane of an empty channel", -1, 0, 0},
        {"below an empty channel's second lane", -1, 5, 1},
        {"a lane within the used ones", 3, 1, 1},
        {"the lane after the last used", 3, 4, 4},
        {"far below", 3, 9, 4},
        {"far below take 20", 20, 40, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ChannelClass& cc = Events(slot);
        while (cc.FirstEventI >= 0) cc.DeleteEvent(cc.GetEvent_ID(cc.FirstEventI), cc.FirstEventI);
        // The events were deleted directly in the channel, so the editor must reload its own list
        // before the next click.
        ed->LoadData_From_CC(false);
        // Beat 40 lies behind the import at beat 8, so the imported clip is clips[0] in every
        // case.
        if (c.usedTake >= 0) AddClip(40.0, 500, c.usedTake);

        ImportAt(8.0, c.lane, dir / "in/a.wav");

        std::vector<Clip> clips = Clips();
        ASSERT_EQ(clips.size(), c.usedTake >= 0 ? 2u : 1u);
        EXPECT_EQ(clips[0].start, 8.0);
        EXPECT_EQ(clips[0].data.Take, c.take);
    }
}

// A file of 24-bit samples, as recorders and plug-in hosts write them, and one
// of 32-bit floating point: each becomes a clip of its length over a 16-bit file.
TEST_F(Import, TwentyFourBitAndFloatFilesBecomeClipsOverSixteenBitFiles) {
    std::string pcm24;
    std::string float32;
    // Both files hold 2 * kRate samples. The first is stereo and lasts one second, the second is
    // mono and lasts two.
    for (std::uint32_t k = 0; k < 2 * kRate; ++k) {
        // A 16-bit value moved up by eight bits, so 999 becomes 255744; the three low bytes
        // appended next are the little-endian 24-bit sample.
        const auto v = static_cast<std::int32_t>(k % 1000) * 256;
        pcm24.append(reinterpret_cast<const char*>(&v), 3);
        const float f = static_cast<float>(k % 1000) / 32768.0f;
        float32.append(reinterpret_cast<const char*>(&f), 4);
    }
    WavLayout layout24;
    layout24.Channels = 2;
    layout24.BitsPerSample = 24;
    WavLayout layoutFloat;
    // Format tag 3 is IEEE floating point in the WAV standard. Channels is left at its default,
    // which is mono.
    layoutFloat.FormatTag = 3;
    layoutFloat.BitsPerSample = 32;
    dir.Write("in/deep.wav", WavFileBytes(layout24, pcm24));
    dir.Write("in/float.wav", WavFileBytes(layoutFloat, float32));

    ImportAt(2.0, 0, dir / "in/deep.wav");
    ImportAt(6.0, 1, dir / "in/float.wav");

    EXPECT_TRUE(ui.messages.empty()) << (ui.messages.empty() ? "" : ui.messages[0].text);
    const std::vector<Clip> clips = Clips();
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].data.LengthMS, 1000);
    EXPECT_EQ(clips[1].data.LengthMS, 2000);
    for (const Clip& c : clips) {
        const std::optional<WavClipFormat> f = ReadWavClipFormat(Audio() + "/" + FileName(c.data.FileN));
        ASSERT_TRUE(f.has_value());
        EXPECT_TRUE(f->Is16BitPcm());
        // Two bytes for each of the 2 * kRate samples, so both files come to the same size in
        // spite of their different lengths.
        EXPECT_EQ(f->DataSize, static_cast<std::uint32_t>(4 * kRate));
    }
    EXPECT_EQ(AudioFilesCreated, 2);
}

TEST_F(Import, ARefusedFileOrACancelledDialogAddsNothing) {
    WavLayout eightBit;
    eightBit.BitsPerSample = 8;
    // 0x80 is the midpoint of unsigned 8-bit samples, so the file is plain silence and its sample
    // size is what gets it refused.
    dir.Write("in/eight.wav", WavFileBytes(eightBit, std::string(4410, '\x80')));

    ImportAt(2.0, 0, dir / "in/eight.wav");

    ExpectOneMessage("Invalid file\r\nWAV files of 16, 24 or 32-bit integer or 32 or 64-bit floating-point samples, "
                     "mono or stereo, can be imported.",
                     ui::kProgramTitle, ui::Icon::Error);
    EXPECT_TRUE(Clips().empty());
    EXPECT_TRUE(SentWith(1015).empty());
    EXPECT_TRUE(SentWith(1016).empty());
    EXPECT_EQ(AudioFilesCreated, 0);

    ui.messages.clear();
    ImportAt(2.0, 0, "");  // cancelled
    // The refused import counts as well: the dialog is reported closed after an answer and after a
    // cancel alike.
    EXPECT_EQ(ed->dialogsClosed, 2);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(Clips().empty());
}

}  // namespace
}  // namespace mvr::test
