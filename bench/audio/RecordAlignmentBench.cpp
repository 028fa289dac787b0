// How well a take lines up with the song: Melvora2's start-up (offscreen) on a
// private PulseAudio server whose default source is the null sink's monitor.
// One audio channel holds a click at beat 4 (50 ms into its clip); another
// records the monitor from beat 0 while the song plays. The click's distance
// from where the song puts it in the take is
// put over the latency the recorder dropped at the start of the take: both are
// printed in ms (the distance with its sign), and their ratio (goal <= 0.5).

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Main.h"
#include "audio/AudioFiles.h"
#include "audio/AudioRecorder.h"
#include "audio/ClipFileOps.h"
#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "input/KeyMap.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/TempoChangeClass.h"
#include "model/UndoModule.h"
#include "model/ViewInterfaces.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "program/ChannelsListLogic.h"
#include "program/MsgManager.h"
#include "support/PrivatePulseServer.h"
#include "support/ProgramFolder.h"
#include "support/RecordingUi.h"
#include "support/RunAndRead.h"
#include "support/TempDir.h"
#include "transport/Player_Recorder.h"
#include "ui/channels/ChannelsList.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/main/frmMain.h"

using namespace mvr;

namespace {

// A click on button `Index` of a toolbar, in its middle.
void ClickToolButton(controls::CoolToolBar* bar, std::int32_t Index) {
    std::int32_t x, y, w, h, special;
    std::string caption;
    bar->GetButtonData(Index, x, y, w, h, caption, special);
    const QPoint p(x + w / 2, y + h / 2);
    QTest::mouseMove(bar, p);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, p);
}

int Fail(const char* why) {
    std::fprintf(stderr, "record_alignment: %s\n", why);
    return 1;
}

void Put32(std::string& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
}
void Put16(std::string& b, std::uint16_t v) {
    b.push_back(static_cast<char>(v));
    b.push_back(static_cast<char>(v >> 8));
}
// Where the click starts in its clip: after the clip's first 10 ms, which the
// player may fade in.
constexpr double kClickAtMs = 50.0;
// A 16-bit stereo WAV: 50 ms of silence, a 10-ms square burst, 150 ms of silence.
std::string ClickWav() {
    std::string data;
    for (int i = 0; i < 44100 * 210 / 1000; ++i) {
        const int k = i - 2205;
        const std::int16_t s = k >= 0 && k < 441 ? ((k / 22) % 2 ? -30000 : 30000) : 0;
        Put16(data, static_cast<std::uint16_t>(s));
        Put16(data, static_cast<std::uint16_t>(s));
    }
    std::string w = "RIFF";
    Put32(w, static_cast<std::uint32_t>(36 + data.size()));
    w += "WAVEfmt ";
    Put32(w, 16);
    Put16(w, 1);
    Put16(w, 2);
    Put32(w, 44100);
    Put32(w, 44100 * 4);
    Put16(w, 4);
    Put16(w, 16);
    w += "data";
    Put32(w, static_cast<std::uint32_t>(data.size()));
    return w + data;
}

std::int32_t AddAudioChannel() {
    const std::int32_t before = [] {
        std::int32_t n = 0;
        for (std::int32_t s = 0; s < kUserChannelSlots; ++s) n += ChannelSlotInUse(s) ? 1 : 0;
        return n;
    }();
    SendMsg(Msg_AddChannel, true, false, false, MsgArg(), static_cast<std::int16_t>(0), MsgArg(), MsgArg(), MsgArg());
    std::int32_t last = -1, n = 0;
    for (std::int32_t s = 0; s < kUserChannelSlots; ++s)
        if (ChannelSlotInUse(s)) {
            ++n;
            if (IsAudioChannel(ChannelTable[static_cast<std::size_t>(s)])) last = s;
        }
    return n == before + 1 ? last : -1;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!test::PrivatePulseServer::Available()) return Fail("pulseaudio, pactl or parec is not installed");
    test::PrivatePulseServer pulse;
    if (!pulse.Running()) return Fail("the PulseAudio server did not start");
    test::RunAndRead("pactl set-default-source " + pulse.SinkName() + ".monitor 2>&1");

    test::TempDir dir;
    // The user's folders and plug-in folder (none found there) in the bench's own.
    test::ScopedEnv config{"XDG_CONFIG_HOME", dir / "cfg"};
    test::ScopedEnv data{"XDG_DATA_HOME", dir / "share"};
    test::ScopedEnv home{"HOME", dir / "home"};
    test::ScopedEnv vst{"VST_PATH", dir / "vst"};
    std::filesystem::create_directories(dir / "home");
    test::ScopedEnv device{"MELVORA_AUDIO_DEVICE", std::nullopt};
    test::RecordingUi ui;
    // The program's folder with the data and the template it ships.
    fs::SetProgramFolder(dir / "prog");
    dir.Write("prog/paths.cfg", test::kProgramPathsFile);
    for (const char* shipped : {"data/chords.txt", "data/keyboard/Melvora default.dat", "templates/default.mvr"}) {
        std::string bytes;
        if (!fs::ReadWholeFile(std::string(MELVORA_OUTPUT_DIR) + "/" + shipped, bytes))
            return Fail("the build has not put the program's data in place");
        dir.Write(std::string("prog/") + shipped, bytes);
    }
    test::WriteSettingsAfterFirstRun(dir);
    AppPaths().Clear();
    ResetSettings();
    ResetKeyMap();

    int rc = 0;
    {
        QApplication app(argc, argv);
        std::unique_ptr<frmMain> main(Main(""));
        if (!main) return Fail("the program did not start");
        SendMsg(Msg_SetMetronome, false);
        QComboBox* devices = main->Combo1();
        int monitor = -1;
        for (int i = 0; i < devices->count(); ++i)
            if (devices->itemText(i).startsWith(QStringLiteral("Monitor of Null Output"))) monitor = i;
        if (monitor < 0) return Fail("the monitor is not among the recording devices");
        devices->setCurrentIndex(monitor);

        // The click at beat 4 on one channel; the other is recorded.
        const std::int32_t clickSlot = AddAudioChannel();
        const std::int32_t recSlot = AddAudioChannel();
        if (clickSlot < 0 || recSlot < 0) return Fail("no audio channels");
        const std::string click = dir.Write("click.wav", ClickWav());
        AudioClipData clip;
        clip.FadeInEndMS = -1;
        clip.FadeOutStartMS = -1;
        if (!Import_WavFile(click, clip.FileN, clip.LengthMS)) return Fail("the click was not imported");
        const std::int32_t clickID = ChannelTable[static_cast<std::size_t>(clickSlot)].ChannelID;
        clip.Take = ChannelTable[static_cast<std::size_t>(clickSlot)].Take;
        ClipFileHooks().SendAddClip(clickID, 4.0, clip);
        ClipFileHooks().SendAddEventsDone(clickID);

        const std::int32_t recID = ChannelTable[static_cast<std::size_t>(recSlot)].ChannelID;
        ChannelsList* list = main->ChannelsPane();
        for (std::int32_t row = 0; row < 20; ++row) {
            const ChannelsListRowParts parts = list->Logic().RowParts(row);
            if (parts.Visible && parts.ChannelID == recID)
                QTest::mouseClick(list, Qt::LeftButton, {},
                                  QPoint(parts.NumberBox.x + parts.NumberBox.w / 2,
                                         parts.NumberBox.y + parts.NumberBox.h / 2));
        }
        if (!QTest::qWaitFor([&] { return CurrentPropertiesChannelID() == recID; }, 5000))
            return Fail("the recorded channel was not selected");

        const double beat4Ms = TimePos_To_TimeMS(4.0);
        ClickToolButton(main->CoolToolBar3(), 3);
        if (!QTest::qWaitFor([] { return AudioRecordingActive; }, 5000)) return Fail("the recording did not start");
        QTest::qWait(static_cast<int>(beat4Ms) + 1000);
        const std::int32_t skippedBytes = RecSkipDone ? RecSkipBytes : -1;
        ClickToolButton(main->CoolToolBar3(), 5);
        if (!QTest::qWaitFor([] { return !AudioRecordingActive && !IsBusy(); }, 10000))
            return Fail("the recording did not end");
        if (skippedBytes <= 0) return Fail("the recorder dropped no latency");

        // The take: the recorded channel's clip, from beat 0.
        std::string take;
        const ChannelClass* cc = ChannelObjects[static_cast<std::size_t>(recSlot)].ChannelClass.get();
        for (std::int32_t i = cc ? cc->FirstEventI : -1; i >= 0; i = cc->Get_NextEventI(i)) {
            double start = 0;
            std::int32_t type = 0, id = 0;
            EventData data;
            cc->ReadEvent(i, start, type, id, data);
            if (type == EventType_AudioClip && start == 0.0)
                fs::ReadWholeFile(Get_AudioFilePath(std::get<const AudioClipData*>(data)->FileN), take);
        }
        if (take.size() <= 44) return Fail("no take");
        const int channels = static_cast<std::uint8_t>(take[22]);
        const double bytesPerMs = 44.1 * 2 * channels;
        double clickMs = -1.0;
        for (std::size_t at = 44; at + 1 < take.size(); at += 2) {
            const auto v = static_cast<std::int16_t>(static_cast<std::uint8_t>(take[at]) |
                                                     static_cast<std::uint8_t>(take[at + 1]) << 8);
            if (std::abs(v) > 8000) {
                clickMs = static_cast<double>((at - 44) / (2 * channels)) / 44.1;
                break;
            }
        }
        if (clickMs < 0) {
            int peak = 0;
            for (std::size_t at = 44; at + 1 < take.size(); at += 2)
                peak = std::max(peak, std::abs(static_cast<int>(static_cast<std::int16_t>(
                                          static_cast<std::uint8_t>(take[at]) |
                                          static_cast<std::uint8_t>(take[at + 1]) << 8))));
            std::fprintf(stderr, "take of %zu bytes, %d channels, peak %d; messages:\n", take.size(), channels, peak);
            for (const std::string& t : ui.Texts()) std::fprintf(stderr, "  %s\n", t.c_str());
            return Fail("the click is not in the take");
        }
        // Negative: the click comes earlier in the take than the song puts it.
        const double signedMs = clickMs - (beat4Ms + kClickAtMs);
        const double offsetMs = std::abs(signedMs);
        const double latencyMs = skippedBytes / bytesPerMs;
        std::printf("record_click_offset_ms: %.2f ms\n", signedMs);
        std::printf("record_dropped_latency_ms: %.2f ms\n", latencyMs);
        std::printf("record_alignment_ratio: %.3f x\n", offsetMs / latencyMs);
        rc = 0;
        main->close();
    }
    UndoModule::ResetUndoModule();
    return rc;
}
