// The audio export through the program's own path: the song's MIDI channels
// rendered by the SoundFont synthesizer (on the "no sound" device) into WAV and
// WMA files, read back by sox, ffprobe and ffmpeg.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "base/VGetTickCount.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/OutputChannels.h"
#include "model/PanVol_Class.h"
#include "model/PatchLists.h"
#include "model/TempoChangeClass.h"
#include "output/DLSListClass.h"
#include "output/GCM_Midi.h"
#include "output/MidiCapture.h"
#include "output/midiapi.h"
#include "platform/audio/SoundFontBuilder.h"
#include "platform/vst/Melvora.h"
#include "project/MidiFileExport.h"
#include "support/RecordingUi.h"
#include "support/RunAndRead.h"
#include "support/TempDir.h"
#include "transport/ExportRendering.h"
#include "transport/ExportServices.h"
#include "transport/Player_Recorder.h"
#include "transport/ProjectTempoMap.h"
#include "transport/RunServices.h"
#include "vst/VstDsp.h"
#include "support/SoundOutputState.h"

namespace mvr::test {
namespace {

constexpr const char* kFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Frames of a WAV file as sox reads them (16-bit stereo), as floats.
std::vector<float> WavFrames(const std::string& path) {
    return FloatSamples(RunAndRead("sox '" + path + "' -t raw -e signed -b 16 -L - 2>/dev/null"));
}

double PeakOf(const std::vector<float>& s, std::size_t fromFrame, std::size_t toFrame) {
    double peak = 0;
    toFrame = std::min(toFrame, s.size() / 2);
    for (std::size_t i = 2 * fromFrame; i < 2 * toFrame; ++i) peak = std::max(peak, std::fabs(static_cast<double>(s[i])));
    return peak;
}

// The frames at which a sound starts: the first frame above `threshold` after at
// least 20 ms at or below it.
std::vector<std::int64_t> Onsets(const std::vector<float>& s, double threshold) {
    std::vector<std::int64_t> out;
    std::int64_t quiet = 882;
    for (std::size_t f = 0; f < s.size() / 2; ++f) {
        const bool loud = std::fabs(s[2 * f]) > threshold || std::fabs(s[2 * f + 1]) > threshold;
        if (loud && quiet >= 882) out.push_back(static_cast<std::int64_t>(f));
        quiet = loud ? 0 : quiet + 1;
    }
    return out;
}

double Rms(const std::vector<float>& s, std::size_t fromFrame, std::size_t toFrame) {
    double sum = 0;
    toFrame = std::min(toFrame, s.size() / 2);
    if (toFrame <= fromFrame) return 0;
    for (std::size_t i = 2 * fromFrame; i < 2 * toFrame; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(2 * (toFrame - fromFrame)));
}

class AudioExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kFont)) GTEST_SKIP() << "no " << kFont;
        test::ResetSoundOutputState();
        ResetRunServices();
        ResetSongPlayer();
        ResetExportServices();
        ResetAudioRouting();
        TempoMap.Clear();
        SongBPM = 120;
        UseProjectTempoMap();
        Global_WMAExport_Bitrate = 128;
        melvora::SetLibraryFile(MELVORA_LIBRARY);
        AppPaths().LoadPaths(dir.Write("paths.cfg", "config=" + (dir / "config") + "\n"), true);
        std::filesystem::create_directories(dir / "config");
        OpenOutputDevice(DirectXDeviceID, true);
        ASSERT_NE(DirectXOutputActive, 0);
        DLSList().Set_CurList({kFont});
        ASSERT_GT(DLSList().Load_SF2_List({kFont}), 0);
        RunHooks().NewPlayClock = [] { return std::make_unique<VGetTickCount>(); };
        RunHooks().RebuildAudioRouting = [](bool decode, std::int32_t output0) {
            RebuildAudioRouting(decode, output0 != 0);
        };
        ExportViews().ShowStatus = [this](const std::string& a, const std::string& b, std::atomic<bool>* esc) {
            status.push_back("show " + a + " / " + b);
            escFlag = esc;
        };
        ExportViews().CloseStatus = [this] { status.push_back("close"); };
        ExportViews().DisableMainWindows = [this] { status.push_back("disable"); };
        ExportViews().EnableMainWindows = [this] { status.push_back("enable"); };
    }
    void TearDown() override {
        ResetExportServices();
        ResetRunServices();
        ResetSongPlayer();
        CloseOutputDevice(true);
        ResetAudioRouting();
        ResetGlobalChannels();
        ResetGCMMidi();
        TempoMap.Clear();
        ResetDLSList();
        AppPaths().Clear();
        SetSongTempoMap(nullptr);
    }

    // A piano channel in `slot` on `output` with notes over its first two beats
    // (one second at 120 BPM).
    static void PianoChannel(std::int32_t slot, std::uint8_t output) {
        ASSERT_EQ(AddChannel(1000 + slot, false, slot, true, ""), slot);
        ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
        r.OutputIndex = output;
        r.Intensity = 100;
        r.Patch = 0;
        for (int i = 0; i < 4; ++i) {
            NoteData n;
            n.Note = static_cast<std::uint8_t>(60 + 4 * i);
            n.Velocity = 110;
            n.Length = 0.5;
            ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass->AddNewEvent(0, 0.5 * i, EventData(&n));
        }
        UpdateSongLength();
    }

    RecordingUi ui;
    TempDir dir;
    ScopedEnv device{"MELVORA_AUDIO_DEVICE", "nosound"};
    std::vector<std::string> status;
    std::atomic<bool>* escFlag = nullptr;
};

TEST_F(AudioExportTest, AWavExportHoldsTheSongAndItsTail) {
    PianoChannel(0, 0);
    const std::string path = dir / "song.wav";
    dir.Write("song.wav", "an older file");
    Export_AudioFile(path, kExportWav);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    EXPECT_EQ(status, (std::vector<std::string>{"disable", "show Exporting file... / Press ESC to cancel.", "close",
                                                "enable"}));
    EXPECT_EQ(escFlag, &ExportRunning);
    EXPECT_FALSE(ExportRunning);
    EXPECT_EQ(RunAndRead("sox --i -r '" + path + "'"), "44100\n");
    EXPECT_EQ(RunAndRead("sox --i -c '" + path + "'"), "2\n");
    const std::vector<float> s = WavFrames(path);
    const std::size_t frames = s.size() / 2;
    // The song's second, and a tail that stops once the piano has faded.
    EXPECT_GE(frames, 44100u);
    EXPECT_LT(frames, 44100u + 10u * 44100u);
    EXPECT_GT(Rms(s, 0, 44100), 0.01);
    EXPECT_LT(Rms(s, frames - 2205, frames), Rms(s, 0, 44100));
    // Back to playing through the device afterwards.
    EXPECT_EQ(AudioLib::ChannelIsActive(MainMixer), AudioLib::kActivePlaying);
    EXPECT_EQ(PlayClock() == nullptr || !IsPlaying, true);
}

// Each note sounds at its own frame, not at the start of the 10 ms pass that
// reaches it: the onsets of separate notes (a sine font, so that nothing sounds
// between them) lie at their MIDI times plus one fixed attack, and within 2 ms
// of FluidSynth's own rendering of the exported MIDI file.
TEST_F(AudioExportTest, EveryNoteStartsAtItsOwnFrame) {
    const std::string font = dir.Write("sine.sf2", SineFont("sine", 100));
    DLSList().Set_CurList({font});
    ASSERT_GT(DLSList().Load_SF2_List({font}), 0);
    ASSERT_EQ(AddChannel(1000, false, 0, true, ""), 0);
    ChannelTable[0].OutputIndex = 0;
    ChannelTable[0].Intensity = 100;
    ChannelTable[0].Patch = 0;
    // Notes on ticks that fall on every part of a pass (a tick is 2.6 ms at 120 BPM).
    std::vector<double> beats;
    for (int i = 0; i < 16; ++i) beats.push_back(1.0 + 0.75 * i + (i * 5 % 17) / 192.0);
    for (double beat : beats) {
        NoteData n;
        n.Note = 69;
        n.Velocity = 120;
        n.Length = 0.25;
        ChannelObjects[0].ChannelClass->AddNewEvent(0, beat, EventData(&n));
    }
    UpdateSongLength();
    const std::string wav = dir / "onsets.wav";
    Export_AudioFile(wav, kExportWav);
    ASSERT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    const std::vector<float> ours = WavFrames(wav);

    // The export's quiet warm-up note sounds at the file's start, before the song's first note.
    auto songOnsets = [](const std::vector<float>& s, double threshold) {
        std::vector<std::int64_t> found = Onsets(s, threshold);
        std::erase_if(found, [](std::int64_t f) { return f < 11025; });
        return found;
    };
    // Against the MIDI times: the first sample that is not zero.
    const std::vector<std::int64_t> found = songOnsets(ours, 0.0);
    ASSERT_EQ(found.size(), beats.size());
    std::vector<std::int64_t> attack;
    for (std::size_t i = 0; i < beats.size(); ++i)
        attack.push_back(found[i] - std::llround(beats[i] * 500.0 * 44.1));
    EXPECT_GE(attack[0], 0);
    EXPECT_LT(attack[0], 64);
    for (std::size_t i = 0; i < beats.size(); ++i)
        EXPECT_LE(std::llabs(attack[i] - attack[0]), 1) << "note " << i << " at beat " << beats[i];

    // Against FluidSynth rendering the exported MIDI file with the same font.
    const std::string mid = dir / "onsets.mid";
    ASSERT_TRUE(Export_MidiFile(mid, ProjectInfoRecord{}));
    const std::string peer = dir / "peer.wav";
    ASSERT_EQ(std::system(("fluidsynth -ni -q -R 0 -C 0 -r 44100 -F '" + peer + "' '" + font + "' '" + mid +
                           "' > /dev/null 2>&1").c_str()),
              0);
    const std::vector<float> theirs = WavFrames(peer);
    // FluidSynth's player starts an event on the 64-frame block after its whole
    // millisecond, 0.3 to 2.1 ms late here; so each difference is taken against
    // the median one, and no note of ours is later than FluidSynth's.
    const std::vector<std::int64_t> a = songOnsets(ours, 0.003), b = songOnsets(theirs, 0.003);
    ASSERT_EQ(a.size(), beats.size());
    ASSERT_EQ(b.size(), beats.size());
    std::vector<std::int64_t> lead;
    for (std::size_t i = 0; i < beats.size(); ++i) lead.push_back(b[i] - a[i]);
    std::vector<std::int64_t> sorted = lead;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const std::int64_t median = sorted[sorted.size() / 2];
    for (std::size_t i = 0; i < beats.size(); ++i) {
        EXPECT_GE(lead[i], 0) << "note " << i << ": ours " << a[i] << ", FluidSynth " << b[i];
        EXPECT_LE(std::llabs(lead[i] - median), 88) << "note " << i << ": ours " << a[i] << ", FluidSynth " << b[i];
    }
}

// The tail goes on while a released piano note sounds above -60 dBFS, and the
// last block fades to silence.
TEST_F(AudioExportTest, TheTailFollowsTheReleaseBelowMinus60DbAndEndsAtZero) {
    ASSERT_EQ(AddChannel(1000, false, 0, true, ""), 0);
    ChannelTable[0].OutputIndex = 0;
    ChannelTable[0].Intensity = 100;
    ChannelTable[0].Patch = 0;
    NoteData n;
    n.Note = 60;
    n.Velocity = 127;
    n.Length = 0.5;
    ChannelObjects[0].ChannelClass->AddNewEvent(0, 0.0, EventData(&n));
    UpdateSongLength();
    const std::string path = dir / "tail.wav";
    Export_AudioFile(path, kExportWav);
    const std::vector<float> s = WavFrames(path);
    const std::size_t frames = s.size() / 2;
    ASSERT_GT(frames, 3u * 2205u);
    constexpr double kMinus60Db = 0.001;
    constexpr double kMinus30Db = 0.0316;
    // The note sounded, and its release was followed well below -30 dBFS...
    EXPECT_GT(PeakOf(s, 0, 22050), 0.03);
    std::size_t belowMinus30 = 0;
    while (belowMinus30 < frames && PeakOf(s, belowMinus30, belowMinus30 + 2205) >= kMinus30Db) belowMinus30 += 2205;
    EXPECT_GT(frames, belowMinus30 + 2 * 2205);
    // ...to below -60 dBFS before the last block, which fades to zero.
    EXPECT_LT(PeakOf(s, frames - 2 * 2205, frames - 2205), kMinus60Db);
    EXPECT_GE(PeakOf(s, frames - 4 * 2205, frames - 3 * 2205), PeakOf(s, frames - 2 * 2205, frames - 2205));
    EXPECT_EQ(s[2 * frames - 2], 0.0f);
    EXPECT_EQ(s[2 * frames - 1], 0.0f);
    EXPECT_LE(PeakOf(s, frames - 220, frames), PeakOf(s, frames - 2205, frames - 1985));
}

// Whatever volume and pan an output was left at (none sent yet on a new
// project's outputs; any value where a run stopped in its curves or a practice
// left it), an export starts it at the song's own, its curves' values at the
// start: every export renders the same samples, its first 10 ms too.
TEST_F(AudioExportTest, EveryExportStartsTheOutputsAtTheSongsVolumeAndPan) {
    PianoChannel(0, 0);
    // The output's pan curve starts hard right; the channel's own pan is centred.
    ASSERT_EQ(ChannelTable[0].Pan, 64);
    for (std::int32_t point : {PanVol_Class::Get_FirstPoint_ID(), PanVol_Class::Get_LastPoint_ID()})
        OutputPanMaps[0].Set_Point_Val(point, 127, Const_NoValue);
    const std::string path = dir / "song.wav";
    Export_AudioFile(path, kExportWav);
    const std::vector<float> first = WavFrames(path);
    ASSERT_GE(first.size() / 2, 44100u);
    const std::size_t tenMs = 441;
    double left = 0, right = 0;
    for (std::size_t f = 0; f < tenMs; ++f) {
        left += first[2 * f] * first[2 * f];
        right += first[2 * f + 1] * first[2 * f + 1];
    }
    EXPECT_GT(right, 0.0);
    EXPECT_LT(left, right / 400) << "the first 10 ms are heard on the right";

    Midi_SetVolume(0, 20);
    Midi_SetPan(0, 0);
    Export_AudioFile(path, kExportWav);
    ASSERT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    const std::vector<float> again = WavFrames(path);
    ASSERT_EQ(again.size(), first.size());
    const auto differ = std::mismatch(again.begin(), again.end(), first.begin());
    EXPECT_TRUE(differ.first == again.end()) << "from frame " << (differ.first - again.begin()) / 2;
}

TEST_F(AudioExportTest, MutedChannelsAreSilentInTheExport) {
    PianoChannel(0, 0);
    ChannelTable[0].Mute = -1;
    PianoChannel(1, 1);
    ChannelTable[1].Solo = -1;
    ChannelTable[1].Mute = -1;  // soloed and muted: silent as well
    const std::string path = dir / "muted.wav";
    Export_AudioFile(path, kExportWav);
    const std::vector<float> s = WavFrames(path);
    // Muted players hold no notes: the song runs to its last note's start (beat 1.5, 750 ms).
    ASSERT_GE(s.size() / 2, 33075u);
    // Not a sample sounds, from the first on: a silenced channel gets no quiet note before the song either.
    EXPECT_EQ(PeakOf(s, 0, s.size() / 2), 0.0);
}

TEST_F(AudioExportTest, EscEndsTheExportWithAValidShorterFile) {
    PianoChannel(0, 0);
    for (int i = 0; i < 60; ++i) {  // half a minute of notes
        NoteData n;
        n.Note = 67;
        n.Velocity = 100;
        n.Length = 0.5;
        ChannelObjects[0].ChannelClass->AddNewEvent(0, 2.0 + i, EventData(&n));
    }
    UpdateSongLength();
    int passes = 0;
    // Esc in the progress window a few yields into the rendering.
    ui.onProcessEvents = [&] {
        if (ExportRunning && escFlag != nullptr && ++passes == 20) escFlag->store(false);
    };
    const std::string path = dir / "cut.wav";
    Export_AudioFile(path, kExportWav);
    const std::vector<float> s = WavFrames(path);
    const std::size_t frames = s.size() / 2;
    // 20 yields of 11 passes of 10 ms: 2.2 s of the song, and the tail of what sounded.
    EXPECT_GE(frames, 22u * 4410u);
    EXPECT_LT(frames, 22u * 4410u + 26u * 44100u);
    EXPECT_LT(frames, 30u * 44100u);
    EXPECT_EQ(status.back(), "enable");
}

TEST_F(AudioExportTest, AWmaExportAtTheBitRateSetting) {
    PianoChannel(0, 0);
    Global_WMAExport_Bitrate = 96;
    const std::string path = dir / "song.wma";
    Export_AudioFile(path, kExportWma);
    EXPECT_TRUE(ui.messages.empty());
    const std::string probe = RunAndRead("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels,bit_rate "
                                         "-of default=noprint_wrappers=1 '" + path + "'");
    EXPECT_NE(probe.find("codec_name=wmav2"), std::string::npos) << probe;
    EXPECT_NE(probe.find("bit_rate=96000"), std::string::npos) << probe;
    const std::string raw = RunAndRead("ffmpeg -v error -i '" + path + "' -f s16le -ac 2 -ar 44100 -");
    // The song's second and its tail (the silence the codec's delay takes up is not decoded).
    EXPECT_GE(raw.size() / 4, 44100u);
}

// The export deletes and writes the file named, never one whose name differs
// only in case.
TEST_F(AudioExportTest, AFileWhoseNameDiffersOnlyInCaseIsLeftAlone) {
    PianoChannel(0, 0);
    dir.Write("song.wav", "another file");
    dir.Write("song.wma", "another file");
    Export_AudioFile(dir / "Song.wav", kExportWav);
    Export_AudioFile(dir / "Song.wma", kExportWma);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(dir.Read("song.wav"), "another file");
    EXPECT_EQ(dir.Read("song.wma"), "another file");
    EXPECT_EQ(dir.Read("Song.wav").substr(0, 4), "RIFF");
    EXPECT_GT(dir.Read("Song.wma").size(), 1000u);
}

TEST_F(AudioExportTest, AFileThatCannotBeCreatedIsReportedAndTheWindowsComeBack) {
    PianoChannel(0, 0);
    Export_AudioFile(dir / "no/folder/x.wav", kExportWav);
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{
                              "frmExportAudio::StartExport\r\nError starting encoder [Error creating file]",
                              "Error exporting file file"}));
    EXPECT_EQ(ui.messages[1].icon, ui::Icon::Error);
    EXPECT_EQ(status.back(), "enable");
    EXPECT_EQ(WavEncoder, 0u);
}

TEST_F(AudioExportTest, ASongWithoutChannelsExportsNothing) {
    Export_AudioFile(dir / "none.wav", kExportWav);
    EXPECT_TRUE(status.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "none.wav"));
}

}  // namespace
}  // namespace mvr::test
