/*
 * Builds the File menu once, numbers its entries, and hands each click to a handler by that
 * number. Opening, importing, a recent file and a dropped file share one pattern: settle unsaved
 * changes first, stop if AskSaveChanges returns 2, and only then touch the project. Paths from the
 * dialogs are checked on disk before the project is replaced. RecentFiles ties the parts together:
 * it fills the recent submenu each time the menu opens and gives the project dialogs their
 * starting folder.
 */
#include "ui/main/frmMain.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMenuBar>
#include <QUrl>
#include <functional>

#include "base/Settings.h"
#include "base/Utilities.h"
#include "model/ModelGlobals.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "program/ExchangeCommands.h"
#include "project/LoadProject.h"
#include "project/MidiImport_Class.h"
#include "project/NewProject.h"
#include "project/ProjectState.h"
#include "project/SaveProject.h"
#include "transport/ExportRendering.h"
#include "transport/RecorderClass.h"
#include "ui/main/frmMainSongWindows.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/WindowRoutines.h"

// The File menu's commands, its recent files and a project file dropped on the window.

namespace mvr {

// Separators and submenus take a number too, so entries run from 0 to 17 without gaps. Entries 0
// to 3 and 17 go to mnu_File_Click, whose cases must keep these numbers; the others carry their
// own command or submenu.
void frmMain::CreateFileMenu() {
    mnuFileTop_ = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFileTop_->setObjectName(QStringLiteral("mnu_FileTop"));
    const auto named = [](QAction* item, int index) {
        item->setObjectName(QStringLiteral("mnu_File_%1").arg(index));
        return item;
    };
    const auto item = [this, named](int index, const char* caption, std::function<void()> command,
                                    const QKeySequence& keys = {}) {
        QAction* a = named(mnuFileTop_->addAction(QString::fromLatin1(caption)), index);
        // An empty key sequence, the default, leaves the item without a shortcut.
        a->setShortcut(keys);
        ConnectCommand(a, &QAction::triggered, this, std::move(command));
    };
    const auto separator = [this, named](int index) { named(mnuFileTop_->addSeparator(), index); };
    // Captures are by value because the commands run long after this function has returned.
    const auto fileItem = [this, item](int index, const char* caption, const QKeySequence& keys = {}) {
        item(index, caption, [this, index] { mnu_File_Click(index); }, keys);
    };
    fileItem(0, "New", QKeySequence(QStringLiteral("Ctrl+N")));
    fileItem(1, "Open...", QKeySequence(QStringLiteral("Ctrl+O")));
    fileItem(2, "Save", QKeySequence(QStringLiteral("Ctrl+S")));
    fileItem(3, "Save as...");
    separator(4);
    item(5, "Save as template...", [this] { songWindows_->ShowSaveAsTemplate(); });
    separator(6);
    // MIDI files in; the song out as a MIDI, WMA or WAV file.
    mnuImport_ = mnuFileTop_->addMenu(QStringLiteral("Import"));
    mnuImport_->setObjectName(QStringLiteral("mnuImport"));
    // The submenu's own entry in the File menu takes number 7, while the submenu object keeps its
    // separate name.
    named(mnuImport_->menuAction(), 7);
    QAction* importMidi = mnuImport_->addAction(QStringLiteral("Midi file..."));
    importMidi->setObjectName(QStringLiteral("mnu_ImportMidi"));
    ConnectCommand(importMidi, &QAction::triggered, this, [this] { mnuImportMidi_Click(); });
    mnuExport_ = mnuFileTop_->addMenu(QStringLiteral("Export to"));
    mnuExport_->setObjectName(QStringLiteral("mnuExport"));
    named(mnuExport_->menuAction(), 8);
    // Rows stand in display order, but the command numbers are those mnuExport_Click tests: WMA is
    // shown second and sends 2, WAV is shown third and sends 1. Rows may move as long as each
    // keeps its number.
    const struct {
        const char* name;
        const char* caption;
        int command;
    } exports[3] = {{"mnu_ExporttoMidi", "Midi file...", 0},
                    {"mnu_ExporttoWMA", "Windows media audio (WMA) file...", 2},
                    {"mnu_ExporttoWav", "Wave (WAV) file...", 1}};
    for (const auto& e : exports) {
        QAction* a = mnuExport_->addAction(QString::fromLatin1(e.caption));
        a->setObjectName(QString::fromLatin1(e.name));
        // The number is copied out of the row, since the local table is gone by the time of a
        // click.
        ConnectCommand(a, &QAction::triggered, this, [this, command = e.command] { mnuExport_Click(command); });
    }
    separator(9);
    mnuRecentFiles_ = mnuFileTop_->addMenu(QStringLiteral("Recent files"));
    mnuRecentFiles_->setObjectName(QStringLiteral("mnuRecentFiles"));
    mnuRecentFilesItem_ = named(mnuRecentFiles_->menuAction(), 10);
    separator(11);
    item(12, "Change Pitch", [this] { songWindows_->ShowSetPitch(); });
    item(13, "Change Speed", [this] { songWindows_->ShowSetSpeed(); });
    separator(14);
    item(15, "Properties", [this] { songWindows_->ShowProperties(); });
    separator(16);
    fileItem(17, "Exit");
    ConnectCommand(mnuFileTop_, &QMenu::aboutToShow, this, [this] { mnu_FileTop_Click(); });
    // A project file dropped on the window opens.
    setAcceptDrops(true);
}

namespace {

// The project filter stands first: OpenProjectDialog takes FilterIndex 1 to mean it and then
// supplies a missing extension.
const std::vector<std::pair<std::string, std::string>> kProjectFilterOpen = {{"Melvora Files (*.mvr)", "*.mvr"},
                                                                             {"All Files (*.*)", "*.*"}};
const std::vector<std::pair<std::string, std::string>> kProjectFilterSave = {{"Melvora Files (*.mvr)", "*.mvr"}};

// A project dialog opens in the folder of the most recent project, which the
// recent-files list keeps from run to run.
ui::FileDialogRequest ProjectDialog(const char* title, const std::vector<std::pair<std::string, std::string>>& filters,
                                    std::int32_t flags) {
    ui::FileDialogRequest request{title, filters, flags};
    if (!RecentFiles[0].empty()) request.folder = Get_PathDir(RecentFiles[0]);
    return request;
}

}  // namespace

void frmMain::mnu_File_Click(int Index) {
    switch (Index) {
        case 0:  // New: "Create New file..."
            songWindows_->FileNew();
            break;
        case 1:  // Open...
            // Tested before the question about unsaved changes, so nobody answers that question
            // for an open that is then refused.
            if (PracticeRecorderRecording()) {
                ui::MsgBox("You need to close the Practice window to open a file", ui::Buttons::OK,
                           ui::Icon::Warning);
                return;
            }
            if (AskSaveChanges() == 2) return;
            OpenProjectDialog();
            FocusMainPane();
            break;
        case 2:  // Save
            // A project that has no path yet falls through to "Save as".
            if (!ProjectPath.empty()) {
                SaveProject_To_File(ProjectPath, false, true);
                FocusMainPane();
                break;
            }
            [[fallthrough]];
        case 3:  // Save as...
            SaveProjectAsDialog();
            FocusMainPane();
            break;
        case 17:  // Exit
            // Sends the window a close event, so its close handling decides whether it really
            // goes.
            close();
            break;
        default: break;
    }
}

// 0 is MIDI, 2 is WMA, and what remains is written as WAV. Both permission tests come before a
// file dialog is shown; the second applies to audio only.
void frmMain::mnuExport_Click(int Index) {
    if (!ExportAllowedNow()) return;
    if (Index == 0) {
        const ui::FileDialogResult chosen = ui::ShowSaveDialog(
            ui::FileDialogRequest{"Export to midi file", {{"Midi Files (*.mid)", "*.mid"}}, ui::kSaveDialogFlags});
        // Called before the Cancelled test so that it runs whichever way the dialog ended.
        MarkDialogClosed();
        if (chosen.Cancelled) return;
        RunMidiExportCommand(chosen.Path());
        FocusMainPane();
        return;
    }
    if (!AudioExportAllowed()) return;
    const bool wma = Index == 2;
    const ui::FileDialogResult chosen = ui::ShowSaveDialog(
        wma ? ui::FileDialogRequest{"Export to WMA file", {{"Windows Media Audio Files (*.wma)", "*.wma"}},
                                    ui::kSaveDialogFlags}
            : ui::FileDialogRequest{"Export to WAV file", {{"Wav Files (*.wav)", "*.wav"}}, ui::kSaveDialogFlags});
    MarkDialogClosed();
    if (chosen.Cancelled) return;
    RunAudioExportCommand(chosen.Path(), wma ? kExportWma : kExportWav);
    FocusMainPane();
}

void frmMain::mnuImportMidi_Click() {
    if (AskSaveChanges() == 2) return;
    // The warning appears while the flag is 0 and sets it, so later imports skip it.
    if (Global_MidiImport_Warning == 0) {
        ui::ShowWarning(kMidiImportWarning);
        Global_MidiImport_Warning = 1;
    }
    const ui::FileDialogResult chosen = ui::ShowOpenDialog(ui::FileDialogRequest{
        "Import Midi File", {{"Midi Files (*.mid)", "*.mid"}, {"All Files (*.*)", "*.*"}}, 0});
    MarkDialogClosed();
    if (chosen.Cancelled) return;
    std::string path = chosen.Path();
    // Typing "song" when no such file exists tries "song.mid"; a name that exists as typed is left
    // alone.
    if (chosen.FilterIndex == 1 && !fs::Exists(path)) path += ".mid";
    if (!fs::Exists(path)) {
        ui::ShowError("Can't open file: " + path);
        return;
    }
    // The current project is given up only here, after the file is known to exist; cancelling or a
    // wrong name leaves it untouched.
    NewProject();
    LockUpdate(true);
    DisableMainWindows();
    MidiImport_Class importer;
    const bool imported = importer.ImportMidi(path, ProjectInfo);
    // The windows are enabled and updates unlocked whether or not the import worked, and before an
    // error box can appear.
    EnableMainWindows();
    LockUpdate(false);
    UnloadStatus();
    Enable_And_SetFocus();
    if (!imported) {
        ui::ShowError(kMidiImportErrorMessage);
        // Starts afresh, so nothing a failed import put into the project is kept.
        NewProject();
    }
}

// Returns false on cancel, otherwise the result of the save.
bool frmMain::SaveProjectAsDialog() {
    const ui::FileDialogResult chosen =
        ui::ShowSaveDialog(ProjectDialog("Save File", kProjectFilterSave, ui::kSaveDialogFlags));
    MarkDialogClosed();
    if (chosen.Cancelled) return false;
    const std::string path = WithFileExtension(chosen.Path(), ".mvr");
    // The second argument is true only when the path differs from the current one: with "a.mvr"
    // open, choosing "b.mvr" gives true and "a.mvr" gives false, as plain Save passes.
    return SaveProject_To_File(path, path != ProjectPath, true);
}

// The caller must already have asked about unsaved changes; nothing here does.
void frmMain::OpenProjectDialog() {
    const ui::FileDialogResult chosen = ui::ShowOpenDialog(ProjectDialog("Open File", kProjectFilterOpen, 0));
    MarkDialogClosed();
    if (chosen.Cancelled) return;
    std::string path = chosen.Path();
    if (chosen.FilterIndex == 1 && !fs::Exists(path)) path += ".mvr";
    if (!fs::Exists(path)) {
        ui::ShowError("Can't open file: " + path);
        return;
    }
    // Lets pending events, such as repainting where the dialog stood, run before the load.
    ui::DoEvents();
    LoadProject_From_File(path, true, true);
}

void frmMain::mnu_FileTop_Click() {
    mnuRecentFiles_->setEnabled(!RecentFiles[0].empty());
    mnuRecentFiles_->clear();
    // Stops at the first empty entry, so the list must be filled from the front: with entries 0
    // and 1 set and 2 empty, two items appear.
    for (int i = 0; i < kRecentFilesCount && !RecentFiles[static_cast<std::size_t>(i)].empty(); ++i) {
        QAction* item = mnuRecentFiles_->addAction(QString::fromStdString(RecentFiles[static_cast<std::size_t>(i)]));
        item->setObjectName(QStringLiteral("mnu_LRU_%1").arg(i));
        // The item holds its position, not its path; mnu_LRU_Click looks the path up when clicked.
        ConnectCommand(item, &QAction::triggered, this, [this, i] { mnu_LRU_Click(i); });
    }
}

void frmMain::mnu_LRU_Click(int Index) {
    if (Index < 0 || Index >= kRecentFilesCount) return;
    // A copy, taken before the question, so a change to the list while saving cannot switch the
    // file that opens.
    const std::string path = RecentFiles[static_cast<std::size_t>(Index)];
    if (AskSaveChanges() == 2) return;
    ui::DoEvents();
    LoadProject_From_File(path, true, true);
}


// --- Dropping a project file ---------------------------------------------------------------------

namespace {

// The local files a drop carries; another kind of drop carries none.
QStringList DroppedFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    // Web addresses are passed over, so a drop with URLs can still yield an empty list.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

}  // namespace

// One local file is enough to accept the drag; number, extension and kind are judged only at the
// drop.
void frmMain::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void frmMain::dragMoveEvent(QDragMoveEvent* event) {
    if (!DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void frmMain::dropEvent(QDropEvent* event) {
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty()) return;
    event->acceptProposedAction();
    RunGuarded(QStringLiteral("MDIForm_OLEDragDrop"), [this, files] { MDIForm_OLEDragDrop(files); });
}

void frmMain::MDIForm_OLEDragDrop(const QStringList& Files) {
    // A drop of several files is ignored, as only one project can be opened by it.
    if (Files.size() != 1) return;
    const std::string file = Files.front().toStdString();
    // The length test must come first: for a three-letter name, size() - 4 would wrap round and
    // substr would throw. Case does not matter, so "Song.MVR" passes, while a folder named "x.mvr"
    // fails IsFile. An unsuitable drop ends here without a question about unsaved changes.
    if (file.size() < 4 || text::ToLower(file.substr(file.size() - 4)) != ".mvr" || !fs::IsFile(file)) return;
    if (AskSaveChanges() == 2) return;
    LoadProject_From_File(file, true, true);
}

}  // namespace mvr
