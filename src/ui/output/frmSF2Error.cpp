/*
 * Asks at start-up what to do about the SoundFont, and holds the start until the user has chosen.
 * Each way out records its outcome in Closed or EndProgram and then emits Finished, which ends the
 * event loop in RunSoundFontErrorWindow. That function alone takes the window down, through
 * Unload, and tells its caller whether to go on. A close by the user counts as choosing the
 * default MIDI device.
 */
#include "ui/output/frmSF2Error.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "base/Settings.h"
#include "output/DLSListClass.h"
#include "output/SoundFontListEdit.h"
#include "output/midiapi.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "platform/ui/Ui.h"
#include "ui/program/WindowRoutines.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

frmSF2Error::frmSF2Error(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmSF2Error"));
    setWindowTitle(QStringLiteral("Sound Font files"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // RunSoundFontErrorWindow sets the application modality itself before showing the window.
    setModal(false);

    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("WebBrowser1"));
    // Links in the page open in the system's browser instead of replacing the page in this window.
    browser_->setOpenExternalLinks(true);
    const std::string page = fs::Resolve(fs::Join(fs::Join(fs::ProgramFolder(), "help"), "error-sf2.html"));
    browser_->setSource(QUrl::fromLocalFile(QString::fromStdString(page)));

    auto* useMapper = new QPushButton(QStringLiteral("Use default midi device and continue"), this);
    useMapper->setObjectName(QStringLiteral("Command1"));
    auto* browse = new QPushButton(QStringLiteral("Browse for a SF2 file..."), this);
    browse->setObjectName(QStringLiteral("Command2"));
    auto* download = new QPushButton(QStringLiteral("Download a soundfont from Brannock server"), this);
    download->setObjectName(QStringLiteral("Command3"));
    for (QPushButton* b : {useMapper, browse, download}) b->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser_, 1);
    layout->addWidget(useMapper);
    layout->addWidget(browse);
    layout->addWidget(download);
    // Must precede the centring below, which works from rect() and so needs the final size.
    setFixedSize(520, 460);
    // Centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    ConnectCommand(useMapper, &QPushButton::clicked, this, [this] { UseMidiMapper(); });
    ConnectCommand(browse, &QPushButton::clicked, this, [this] { BrowseForFile(); });
    ConnectCommand(download, &QPushButton::clicked, this, [this] { Download(); });
    Closed = false;
}

void frmSF2Error::UseMidiMapper() {
    // For this run only: the stored device stays, so the next start tries the
    // synthesizer again.
    ActiveOutDevice = MidiMapperID;
    OpenOutputDevice(MidiMapperID, true);
    // Set before Finished, so that a later close event does not open the device a second time.
    Closed = true;
    Q_EMIT Finished();
}

// Makes the chosen file the only entry of the default list, replacing what the list file held. A
// cancelled choice or a failed write emits nothing, so the window stays and another way out can be
// picked.
void frmSF2Error::BrowseForFile() {
    const auto path = AskForExistingFile("Open File", {{"SoundFont Files (*.sf2)", "*.sf2"}, {"All Files (*.*)", "*.*"}},
                                         ".sf2");
    MarkDialogClosed();
    if (!path) return;
    std::string error;
    if (!fs::ReplaceFileAtomically(DLSList().Get_DefaultList_Path(), *path + "\r\n", &error)) {
        ui::ShowError("Can't write the default SoundFont list: " + DLSList().Get_DefaultList_Path() + "\r\n" + error);
        return;
    }
    Closed = true;
    Q_EMIT Finished();
}

// The one way out that ends the program: EndProgram makes RunSoundFontErrorWindow return false.
// Closed stays false, which is why closeEvent tests both flags.
void frmSF2Error::Download() {
    ui::MsgBox(
        "This will close Melvora and download a soundfont using\r\nyour default browser. Once the download is "
        "complete, run\r\nthe downloaded file to install the soundfont.");
    ui::Ui().OpenExternal(kSoundFontDownloadAddress);
    EndProgram = true;
    Q_EMIT Finished();
}

// The flag has to be set before close(), or closeEvent would treat this as the user's close and
// refuse it.
void frmSF2Error::Unload() {
    unloading_ = true;
    close();
}

// Escape arrives here. QDialog's own reject() would hide the window without a close event, leaving
// the event loop waiting with nothing on screen.
void frmSF2Error::reject() { close(); }

void frmSF2Error::closeEvent(QCloseEvent* event) {
    if (unloading_) {
        // The dialog's own close: QDialog's would run reject() again.
    event->accept();
        return;
    }
    // The user's close acts as the first way out; the window stays until the
    // start-up unloads it.
    event->ignore();
    // Skipped once a choice has been made, so it can't be overridden by a close.
    if (!Closed && !EndProgram) UseMidiMapper();
}

bool RunSoundFontErrorWindow(QWidget* owner) {
    // A QPointer turns null if the window is destroyed while the loop runs, for example along with
    // its owner; the result is then false.
    QPointer<frmSF2Error> window = new frmSF2Error(owner);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    window->raise();
    window->activateWindow();
    // If a choice was already made during the show, Finished has been emitted before the
    // connection and the loop would never quit.
    if (!window->Closed && !window->EndProgram) {
        QEventLoop loop;
        ConnectCommand(window.data(), &frmSF2Error::Finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const bool goOn = window && !window->EndProgram;
    if (window) {
        window->Unload();
        delete window.data();
    }
    MarkDialogClosed();
    return goOn;
}

}  // namespace mvr
