// What the sound output's dialogs decide without their windows: the effect
// editor's slider mapping and preset files, the metronome dialog's rows, the
// SoundFont list's edits and list files, and the effect records of test sounds
// that free themselves.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "SoundOutputFixture.h"
#include "base/Settings.h"
#include "output/FXConfigLogic.h"
#include "output/FXRecords.h"
#include "output/MetronomeSetupLogic.h"
#include "output/OutputFX.h"
#include "output/SoundFontListEdit.h"
#include "platform/audio/AudioEngine.h"
#include "platform/files/PathUtil.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

namespace mvr::test {
namespace {

float FloatAt(const std::string& bytes, int field) {
    float f = 0;
    std::memcpy(&f, bytes.data() + field * 4, 4);
    return f;
}
std::int32_t IntAt(const std::string& bytes, int field) {
    std::int32_t v = 0;
    std::memcpy(&v, bytes.data() + field * 4, 4);
    return v;
}

// The record an effect's sliders give when one slider is moved and the others are 0.
std::string WithSlider(std::int32_t type, int index, int value) {
    FXSliderValues v{};
    v[static_cast<std::size_t>(index)] = value;
    return FXSlidersToRecord(type, v);
}

TEST(EffectEditorSliders, EachSliderMapsToItsFieldAsTheTableSays) {
    struct Case {
        std::int32_t type;
        int slider;
        int value;
        int field;
        double expected;
    };
    const Case cases[] = {
        // Reverb: gains and mix in whole dB down to -96, time 0.001..3000 ms, ratio.
        {FXType_Reverb, 13, 21, 0, -10.0},
        {FXType_Reverb, 13, 200, 0, -96.0},
        {FXType_Reverb, 14, 0, 1, 0.0},
        {FXType_Reverb, 15, 0, 2, 0.001},
        {FXType_Reverb, 15, 200, 2, 3000.0},
        {FXType_Reverb, 15, 7, 2, 105.0},
        {FXType_Reverb, 6, 0, 3, 0.001},
        {FXType_Reverb, 6, 200, 3, 0.999},
        // Chorus: delay 0..20 ms, feedback -99..99, LFO 0..10 Hz.
        {FXType_Chorus, 0, 200, 5, 20.0},
        {FXType_Chorus, 1, 200, 1, 100.0},
        {FXType_Chorus, 2, 0, 2, -99.0},
        {FXType_Chorus, 2, 198, 2, 99.0},
        {FXType_Chorus, 2, 200, 2, 99.0},
        {FXType_Chorus, 3, 200, 3, 10.0},
        {FXType_Chorus, 4, 101, 0, 50.5},
        // Flanger: delay 0..4 ms.
        {FXType_Flanger, 22, 200, 5, 4.0},
        {FXType_Flanger, 20, 99, 2, 0.0},
        {FXType_Flanger, 18, 40, 0, 20.0},
        // Echo: delays 1..2000 ms.
        {FXType_Echo, 10, 0, 2, 1.0},
        {FXType_Echo, 10, 200, 2, 2000.0},
        {FXType_Echo, 9, 0, 3, 1.0},
        {FXType_Echo, 9, 33, 3, 330.0},
        {FXType_Echo, 11, 200, 1, 100.0},
        // Distortion: gain -60..0 dB, frequencies 100..8000 Hz.
        {FXType_Distortion, 24, 0, 0, -60.0},
        {FXType_Distortion, 24, 198, 0, 0.0},
        {FXType_Distortion, 24, 200, 0, 0.0},
        {FXType_Distortion, 23, 200, 1, 100.0},
        {FXType_Distortion, 26, 0, 2, 100.0},
        {FXType_Distortion, 25, 200, 3, 8000.0},
        {FXType_Distortion, 27, 200, 4, 8000.0},
    };
    for (const Case& c : cases) {
        const std::string r = WithSlider(c.type, c.slider, c.value);
        EXPECT_NEAR(FloatAt(r, c.field), c.expected, 1e-4) << "slider " << c.slider << " at " << c.value;
    }
    // No negative zero where a gain slider stands at 0.
    EXPECT_FALSE(std::signbit(FloatAt(WithSlider(FXType_Reverb, 13, 0), 0)));
}

TEST(EffectEditorSliders, WaveformPanDelayAndPhaseAreSteps) {
    const auto waveform = [](int v) { return IntAt(WithSlider(FXType_Chorus, 12, v), 4); };
    const auto flangerWave = [](int v) { return IntAt(WithSlider(FXType_Flanger, 16, v), 4); };
    const auto panDelay = [](int v) { return IntAt(WithSlider(FXType_Echo, 7, v), 4); };
    const auto phase = [](int v) { return IntAt(WithSlider(FXType_Chorus, 5, v), 6); };
    for (int v : {0, 50, 99}) {
        EXPECT_EQ(waveform(v), 0) << v;
        EXPECT_EQ(flangerWave(v), 0) << v;
        EXPECT_EQ(panDelay(v), 0) << v;
    }
    for (int v : {100, 150, 199, 200}) {
        EXPECT_EQ(waveform(v), 1) << v;
        EXPECT_EQ(panDelay(v), 1) << v;
    }
    const std::pair<int, int> phases[] = {{0, 0}, {49, 0}, {50, 1}, {99, 1}, {100, 2}, {149, 2}, {150, 3}, {199, 3}, {200, 4}};
    for (auto [v, p] : phases) EXPECT_EQ(phase(v), p) << v;
}

TEST(EffectEditorSliders, RecordsShowOnTheirSlidersAndComeBack) {
    // In gain -10 dB shows at 21 and comes back as -10.
    FXReverbRecord reverb;
    reverb.InGain = -10.0f;
    FXSliderValues v{};
    FXRecordToSliders(FXType_Reverb, RecordBytes(reverb), v);
    EXPECT_EQ(v[13], 21);
    EXPECT_EQ(FloatAt(FXSlidersToRecord(FXType_Reverb, v), 0), -10.0f);
    // Values outside a slider's reach stand at its end; other effects' sliders stay.
    FXDistortionRecord d;
    d.PreLowpassCutoff = 20000.0f;
    d.Gain = -80.0f;
    v[0] = 77;
    FXRecordToSliders(FXType_Distortion, RecordBytes(d), v);
    EXPECT_EQ(v[27], 200);
    EXPECT_EQ(v[24], 0);
    EXPECT_EQ(v[0], 77);
    // Halves go to the even neighbour: depth 10.25 x 2 = 20.5 shows at 20.
    FXChorusRecord chorus;
    chorus.Depth = 10.25f;
    FXRecordToSliders(FXType_Chorus, RecordBytes(chorus), v);
    EXPECT_EQ(v[1], 20);
    // The defaults of every effect survive the way through the sliders where the
    // sliders can hold them exactly.
    FXRecordToSliders(FXType_Echo, RecordBytes(FXEchoRecord{}), v);
    EXPECT_EQ(FXSlidersToRecord(FXType_Echo, v), RecordBytes(FXEchoRecord{}));
    FXRecordToSliders(FXType_Flanger, RecordBytes(FXFlangerRecord{}), v);
    EXPECT_EQ(FXSlidersToRecord(FXType_Flanger, v), RecordBytes(FXFlangerRecord{}));
    // Record sizes.
    EXPECT_EQ(FXSlidersToRecord(FXType_Reverb, v).size(), 16u);
    EXPECT_EQ(FXSlidersToRecord(FXType_Chorus, v).size(), 28u);
    EXPECT_EQ(FXSlidersToRecord(FXType_Distortion, v).size(), 20u);
}

TEST(EffectEditorPresets, NamesAreShownCapitalisedAndFoundWithoutCase) {
    TempDir dir;
    const std::string folder = dir / "FxChorus";
    // The folder is made when missing.
    EXPECT_TRUE(FXListPresets(folder).empty());
    EXPECT_TRUE(fs::IsFolder(folder));
    dir.Write("FxChorus/bright hall.dat", std::string(101, '\0'));
    dir.Write("FxChorus/DEEP.DAT", std::string(101, '\0'));
    dir.Write("FxChorus/notes.txt", "x");
    EXPECT_EQ(FXListPresets(folder), (std::vector<std::string>{"Bright Hall", "Deep"}));
    // The name shown finds the file whatever case it was saved in.
    EXPECT_EQ(FXFindPresetFile(folder, "Bright Hall"), std::optional<std::string>(dir / "FxChorus/bright hall.dat"));
    EXPECT_EQ(FXFindPresetFile(folder, "Deep"), std::optional<std::string>(dir / "FxChorus/DEEP.DAT"));
    EXPECT_FALSE(FXFindPresetFile(folder, "Missing"));
    // Saving under the shown name replaces that file rather than adding a second.
    EXPECT_EQ(FXPresetSavePath(folder, "BRIGHT HALL"), dir / "FxChorus/bright hall.dat");
    EXPECT_EQ(FXPresetSavePath(folder, "New One"), dir / "FxChorus/New One.dat");
    // The preset box's text: blanks trimmed, unsafe characters made blanks, blanks alone are nothing.
    EXPECT_EQ(FXPresetName("  My:Pre*set  "), "My Pre set");
    EXPECT_EQ(FXPresetName("   "), "");
    EXPECT_EQ(FXPresetDisplayName("warm  and WIDE.dat"), "Warm  And Wide");
}

TEST(EffectEditorPresets, APresetFileIsTheRecordThenZerosIn101Bytes) {
    TempDir dir;
    FXChorusRecord chorus;
    chorus.Depth = 33.0f;
    const std::string path = dir / "chorus.dat";
    ASSERT_TRUE(WriteFXPresetFile(path, RecordBytes(chorus)));
    const std::string bytes = dir.Read("chorus.dat");
    ASSERT_EQ(bytes.size(), 101u);
    EXPECT_EQ(bytes.substr(0, 28), RecordBytes(chorus));
    EXPECT_EQ(bytes.substr(28), std::string(73, '\0'));
    // A short file reads with its missing bytes as zeros.
    dir.Write("short.dat", RecordBytes(FXReverbRecord{}).substr(0, 8));
    std::string read;
    ASSERT_TRUE(ReadFXPresetFile(dir / "short.dat", read));
    EXPECT_EQ(read.size(), 101u);
    EXPECT_EQ(FloatAt(read, 2), 0.0f);
}

TEST(MetronomeDialogRows, TypedTextsMoveTheScrollBarsWithinTheirRanges) {
    MetronomeSetupLogic m;
    m.Scroll = {120, 44 - 27, 70};
    // Typing 300 in the tempo box: the bar goes to 250 and the text follows.
    EXPECT_EQ(m.TextChanged(0, "3"), "");
    EXPECT_EQ(m.TextChanged(0, "30"), "");
    EXPECT_EQ(m.TextChanged(0, "300"), "250");
    EXPECT_EQ(m.Scroll[0], 250);
    // A note below the row's offset leaves the bar where it was.
    EXPECT_EQ(m.TextChanged(1, "20"), "");
    EXPECT_EQ(m.Value(1), 44);
    EXPECT_EQ(m.TextChanged(1, " 60 "), "");
    EXPECT_EQ(m.Value(1), 60);
    EXPECT_EQ(m.TextChanged(1, "99"), "87");
    EXPECT_EQ(m.TextChanged(2, "50.5"), "");
    EXPECT_EQ(m.Value(2), 50);  // halves to even
    // "Set" with a tempo of 10 sends 20.
    m.TextChanged(0, "10");
    m.PrepareSet();
    EXPECT_EQ(m.Value(0), 20);
    EXPECT_EQ(MetronomeSetupLogic::OpeningTexts(120, 44, 70), (std::array<std::string, 3>{"120", "44", "70"}));
}

TEST(MetronomeDialogRows, ClickVelocityAndTestInterval) {
    EXPECT_EQ(MetronomeVelocity(100), 127);
    EXPECT_EQ(MetronomeVelocity(50), 64);  // 63.5 to even
    EXPECT_EQ(MetronomeVelocity(0), 0);
    EXPECT_EQ(MetronomeIntervalMs(0), 60000);
    EXPECT_EQ(MetronomeIntervalMs(120), 500);
    EXPECT_EQ(MetronomeIntervalMs(7), 8571);
}

TEST(SoundFontListEditing, CompactionMovesAndLines) {
    SoundFontListEdit list;
    list.Paths = {"", "/sf/a.sf2", "", "C:\\fonts\\b.sf2", "/sf/c.sf2", ""};
    list.Marks = {false, true, false, false, true, false};
    list.Compact();
    EXPECT_EQ(list.UsedPaths(), (std::vector<std::string>{"/sf/a.sf2", "C:\\fonts\\b.sf2", "/sf/c.sf2"}));
    EXPECT_EQ(list.Marks, (std::vector<bool>{true, false, true, false, false, false}));
    const auto title = [](const std::string& p) { return p == "/sf/a.sf2" ? std::string("Grand\x01junk") : std::string(); };
    EXPECT_EQ(list.LineText(0, title), "Grand - default -");
    EXPECT_EQ(list.LineText(1, title), "b.sf2");
    EXPECT_EQ(list.LineText(2, title), "c.sf2 - default -");

    // The second of three moves up and keeps its mark; the first cannot move up,
    // the last cannot move down.
    EXPECT_EQ(list.MoveUp(1), 0);
    EXPECT_EQ(list.UsedPaths(), (std::vector<std::string>{"C:\\fonts\\b.sf2", "/sf/a.sf2", "/sf/c.sf2"}));
    EXPECT_EQ(list.Marks[1], true);
    EXPECT_EQ(list.MoveUp(0), -1);
    EXPECT_EQ(list.MoveDown(2), -1);
    EXPECT_EQ(list.MoveDown(0), 1);
    EXPECT_EQ(list.UsedPaths()[1], "C:\\fonts\\b.sf2");

    EXPECT_TRUE(list.Remove(0));
    EXPECT_FALSE(list.Remove(5));
    EXPECT_EQ(list.UsedPaths(), (std::vector<std::string>{"C:\\fonts\\b.sf2", "/sf/c.sf2"}));
    // Adding after the last used entry; a full list grows by one; the same file may come twice.
    SoundFontListEdit full;
    full.Paths = {"x.sf2"};
    full.Add("x.sf2");
    EXPECT_EQ(full.Paths, (std::vector<std::string>{"x.sf2", "x.sf2"}));
    EXPECT_EQ(full.Marks, (std::vector<bool>{false, false}));
    EXPECT_EQ(SoundFontListText({"a.sf2", "", "b.sf2"}), "a.sf2\r\nb.sf2\r\n");
}

TEST(SoundFontListEditing, ListFilesAndTheirExtension) {
    TempDir dir;
    const std::string a = dir.Write("a.sf2", "x");
    const std::string b = dir.Write("b.sf2", "x");
    dir.Write("list.txt", "  " + a + "  \r\n\r\n/gone/missing.sf2\r\n" + b + "\n/gone/other.sf2");
    std::vector<std::string> asked;
    std::vector<std::string> paths;
    ASSERT_TRUE(ReadSoundFontListFile(dir / "list.txt",
                                      [&](const std::string& line) -> std::optional<std::string> {
                                          asked.push_back(line);
                                          if (line == "/gone/missing.sf2") return b;
                                          return std::nullopt;
                                      },
                                      paths));
    EXPECT_EQ(asked, (std::vector<std::string>{"/gone/missing.sf2", "/gone/other.sf2"}));
    EXPECT_EQ(paths, (std::vector<std::string>{a, b, b}));
    std::vector<std::string> untouched = {"keep"};
    EXPECT_FALSE(ReadSoundFontListFile(dir / "none.txt", nullptr, untouched));
    EXPECT_EQ(untouched, std::vector<std::string>{"keep"});

    EXPECT_EQ(WithTxtExtension("/x/list"), "/x/list.txt");
    EXPECT_EQ(WithTxtExtension("/x/list.TXT"), "/x/list.TXT");
    EXPECT_EQ(WithTxtExtension(".txt"), ".txt.txt");
}

TEST(SoundFontListEditing, AskingForAFileAddsTheExtensionOrSaysItIsMissing) {
    TempDir dir;
    const std::string font = dir.Write("Piano.sf2", "x");
    RecordingUi ui;
    ui.fileAnswers = {dir / "Piano", dir / "Piano", dir / "Nothing", ""};
    ui.filterAnswers = {1, 2, 1};
    EXPECT_EQ(AskForSoundFontFile("Open file"), std::optional<std::string>(font));
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].title, "Open file");
    EXPECT_EQ(ui.fileDialogs[0].filters,
              (std::vector<std::pair<std::string, std::string>>{{"Sound font files (*.sf2)", "*.sf2"},
                                                                {"All Files (*.*)", "*.*"}}));
    // With "All Files" nothing is added.
    EXPECT_FALSE(AskForSoundFontFile("Open file"));
    EXPECT_EQ(ui.Texts().back(), "Can't open file: " + (dir / "Piano"));
    EXPECT_FALSE(AskForSoundFontFile("Open file"));
    EXPECT_EQ(ui.Texts().back(), "Can't open file: " + (dir / "Nothing") + ".sf2");
    EXPECT_EQ(ui.messages.back().icon, ui::Icon::Error);
    const std::size_t shown = ui.messages.size();
    EXPECT_FALSE(AskForSoundFontFile("Open file"));  // cancelled: no message
    EXPECT_EQ(ui.messages.size(), shown);
}

class TestSoundEffects : public SynthOutputTest {
protected:
    ScopedEnv noSound_{"MELVORA_AUDIO_DEVICE", std::string("nosound")};
};

// Each test of an audio channel's effect puts the effect on a new stream that
// frees itself when it has played. Its record is released once the stream is
// gone, so the records do not fill up however often the test is played.
TEST_F(TestSoundEffects, RecordsOfStreamsThatFreedThemselvesAreUsedAgain) {
    for (int i = 0; i < 3 * static_cast<int>(kFXSlotTableStart); ++i) {
        const std::uint32_t stream = audio::CreateMixer(44100, 2, audio::kStreamDecode);
        ASSERT_NE(stream, 0u);
        SetStreamFX(40, {std::string(FXName_Echo)}, stream);
        ASSERT_TRUE(audio::FreeStream(stream));  // as the stream does at its end
    }
    EXPECT_EQ(FXSlotTable.size(), kFXSlotTableStart);
    EXPECT_LE(std::count_if(FXSlotTable.begin(), FXSlotTable.end(), [](const FXSlot& e) { return e.Used != 0; }), 1);
    // Records of streams that still exist are kept.
    const std::uint32_t live = audio::CreateMixer(44100, 2, audio::kStreamDecode);
    SetStreamFX(40, {std::string(FXName_Echo)}, live);
    const std::uint32_t next = audio::CreateMixer(44100, 2, audio::kStreamDecode);
    SetStreamFX(40, {std::string(FXName_Reverb)}, next);
    EXPECT_EQ(std::count_if(FXSlotTable.begin(), FXSlotTable.end(),
                            [&](const FXSlot& e) { return e.Used != 0 && e.Handle == live; }),
              1);
}

}  // namespace
}  // namespace mvr::test
