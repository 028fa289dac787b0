// Saves a picture of each window of the sound output and the preferences, and
// of the main window, for a person to look at their layout:
//
//     xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/bin/window_screenshots /tmp/shots
//
// Each window is shown with sample data (a channel, three SoundFonts, presets)
// in a temporary configuration of its own, then grabbed as PNG into the folder.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPixmap>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "base/Utilities.h"
#include "model/GlobalChannelsManager.h"
#include "output/DLSListClass.h"
#include "output/FXRecords.h"
#include "output/OutputFX.h"
#include "output/midiapi.h"
#include "ui/output/frmFX_Config.h"
#include "ui/output/frmInstList.h"
#include "ui/output/frmMetronomeSetup.h"
#include "ui/output/frmSF2Error.h"
#include "ui/output/frmSetUpMidiDevice.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "platform/audio/SoundFontBuilder.h"
#include "ui/program/SmallWindows.h"
#include "ui/program/WindowRoutines.h"
#include "ui/program/frmHTMLView.h"
#include "ui/program/frmList.h"
#include "support/ProgramFolder.h"
#include "support/TempDir.h"
#include "ui/main/frmMain.h"
#include "ui/setup/frmSetup.h"

using namespace mvr;

namespace {

// Set once in main before the first grab. The code that uses it adds the slash before the file
// name itself.
QString gOut;

// Shows one window, saves it as name.png and closes it. A failure is only printed to stderr and
// the run goes on, so one bad window does not cost the other pictures.
void Shoot(QWidget* w, const QString& name) {
    w->show();
    w->raise();
    if (!QTest::qWaitForWindowExposed(w)) std::fprintf(stderr, "%s was not shown\n", qPrintable(name));
    // Exposure only means that the window system has made the window visible. These 150 ms keep
    // the event loop running, so pending layout and paint work can finish before the grab.
    QTest::qWait(150);
    const QString file = gOut + "/" + name + ".png";
    // Going through window() saves the whole top-level window even if w is a child widget. Since
    // grab() makes Qt render the widget, the picture has no window manager frame and other windows
    // on top do not matter.
    if (!w->window()->grab().save(file)) std::fprintf(stderr, "could not save %s\n", qPrintable(file));
    else std::printf("%s\n", qPrintable(file));
    w->window()->close();
    // No exec() loop runs in this program, so deletions queued by closing are carried out here. A
    // window that deletes itself on close is gone afterwards, and the caller may use w again only
    // if it is not of that kind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::string Font(const std::string& title, const std::vector<test::SfPreset>& presets) {
    return test::SineFont(title, presets);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // QApplication has already taken Qt's own options, such as -platform, out of argc, so only the
    // folder should be left.
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    gOut = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(gOut);

    // Declared before the two environment overrides, so it is destroyed after them.
    test::TempDir dir;
    test::ScopedEnv config{"XDG_CONFIG_HOME", dir / "cfg"};
    test::ScopedEnv noSound{"MELVORA_AUDIO_DEVICE", std::string("nosound")};
    const std::string paths = test::UseProgramFolder(dir, test::kConfigPathsFile);
    // The help page shown near the end needs these files.
    std::filesystem::copy(std::filesystem::path(MELVORA_OUTPUT_DIR) / "help", dir / "prog/help",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    AppPaths().LoadPaths(paths, true);
    fs::CreateFolders(AppPaths().GetPath("config"));
    SetSystemDir(dir / "nosystem/");
    ActiveOutDevice = DirectXDeviceID;
    OpenOutputDevice(DirectXDeviceID, true);

    // The numbers after each name are bank and program: two pianos in bank 0, and a kit in bank
    // 128, the SoundFont bank for percussion.
    const std::string a = dir.Write("fonts/GrandPiano.sf2", Font("Grand Piano", {{"Acoustic Grand", 0, 0, {test::SfZone{0}}},
                                                                                {"Bright Grand", 0, 1, {test::SfZone{0}}},
                                                                                {"Standard Kit", 128, 0, {test::SfZone{0}}}}));
    const std::string b = dir.Write("fonts/strings.sf2", Font("", {{"Violin", 0, 40, {test::SfZone{0}}}}));
    const std::string c = dir.Write("fonts/Organs.sf2", Font("Church Organs", {{"Pipe Organ", 0, 19, {test::SfZone{0}}}}));
    // One path per line. The default list names only a and c, while the current list set below
    // holds all three, so the two lists differ by strings.sf2.
    dir.Write("cfg/Melvora/defaultsf2.cfg", a + "\r\n" + c + "\r\n");
    DLSList().Load_DefaultList(true, false);
    DLSList().Set_CurList({a, b, c});
    dir.Write("cfg/Melvora/FxReverb/large hall.dat", RecordBytes(FXReverbRecord{}) + std::string(85, '\0'));
    dir.Write("cfg/Melvora/FxReverb/Small Room.dat", RecordBytes(FXReverbRecord{}) + std::string(85, '\0'));

    // The table index is 0 but the ID is 1. The main window below is given the ID, not the index.
    ChannelRecord& ch = ChannelTable[0];
    ch.InUse = -1;
    ch.ChannelID = 1;
    ch.Name = "Piano";
    ch.OutputIndex = 0;

    for (int e = 0; e < 5; ++e) {
        frmFX_Config* w = ShowChannelFXEditor(0, e);
        // An effect without an editor is skipped, which leaves a gap in the file numbers 0 to 4.
        if (w == nullptr) continue;
        Shoot(w, QStringLiteral("frmFX_Config-%1").arg(e));
    }
    {
        frmInstList* w = ShowSoundFontListDialog();
        w->findChild<QListWidget*>("List1")->setCurrentRow(0);
        Shoot(w, "frmInstList");
    }
    Shoot(ShowMetronomeDialog(), "frmMetronomeSetup");
    Shoot(ShowOutputDeviceDialog(), "frmSetUpMidiDevice");
    Shoot(ShowSetupDialog(), "frmSetup");
    {
        // This window is used again after Shoot has closed it, so it must not delete itself on
        // close.
        auto* w = new frmSF2Error(nullptr);
        w->show();
        Shoot(w, "frmSF2Error");
        w->Unload();
        delete w;
    }
    {
        auto* w = new frmList(nullptr);
        w->setWindowTitle("Select mark");
        for (const char* item : {"Intro", "Verse one", "Chorus", "Bridge", "Outro"}) w->List1()->addItem(item);
        Shoot(w, "frmList");
    }
    {
        ShowHelpPage("contents");
        Shoot(frmHTMLView::Instance(nullptr), "frmHTMLView");
    }
    Shoot(new frmVideoFirstTime(nullptr), "frmVideoFirstTime");
    {
        auto* w = new frmMouseStatus(nullptr);
        w->Tick(false, true, false);
        Shoot(w, "frmMouseStatus");
        delete w;
    }
    {
        auto* w = new frmTestMisc(nullptr);
        Shoot(w, "frmTestMisc");
        delete w;
    }
    {
        // The main window as built, with the channel above listed and the
        // video-tutorial panel shown.
        auto* w = new frmMain();
        // Takes the ID of the sample channel, so the table entry has to be filled in before this.
        w->ChannelsList1().AddNew_Channel(ch.ChannelID, true);
        for (int i = 0; i < 4; ++i) w->SetOptionPicture(i, i == 0);
        w->resize(1024, 780);
        w->show();
        if (QWidget* video = w->PictureVideoList()) video->show();
        // Called by hand after the panel is made visible, so that the layout is worked out with
        // the panel in place.
        w->Picture1_Resize();
        if (!QTest::qWaitForWindowExposed(w)) std::fprintf(stderr, "frmMain was not shown\n");
        QTest::qWait(150);
        const QString file = gOut + "/frmMain.png";
        if (!w->grab().save(file)) std::fprintf(stderr, "could not save %s\n", qPrintable(file));
        else std::printf("%s\n", qPrintable(file));
        // Deleted without close(), so the main window's close handling does not run, unlike for
        // the windows that go through Shoot.
        delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Both resets run while the QApplication and the temporary folder still exist, since those are
    // destroyed only when main returns.
    ResetDLSList();
    ResetOutputDevices();
    // Reached even when a picture could not be saved, so a script has to look at stderr or the
    // folder, not at the exit code.
    return 0;
}
