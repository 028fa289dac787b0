/*
 * Lets the user edit a list of SoundFont files, look at the presets of a file and hear them. Edits
 * go to a working copy, list_, and the file box is rebuilt from it after each change; Ok alone
 * writes it back, to the project's list or to the default list file, so Cancel drops the edits.
 * Selecting a file parses it into the preset arrays, which Test reads to set up a stream and play
 * a note that a timer ends. The test stream and font are kept between notes of one file and freed
 * when the window closes.
 */
#include "ui/output/frmInstList.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

#include "base/TextRoutines.h"
#include "model/UndoModule.h"
#include "output/AudioLibraryCalls.h"
#include "output/DLSListClass.h"
#include "output/midiapi.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "platform/ui/Ui.h"
#include "ui/program/KeyPreview.h"
#include "ui/program/WindowRoutines.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

frmInstList::frmInstList(QWidget* owner) : UnloadingDialog(owner) {
    setObjectName(QStringLiteral("frmInstList"));
    setWindowTitle(QStringLiteral("Soundfont list"));

    auto* fileLabel = new QLabel(QStringLiteral("File list:"), this);
    List1_ = new QListWidget(this);
    List1_->setObjectName(QStringLiteral("List1"));
    auto* instLabel = new QLabel(QStringLiteral("Instruments:"), this);
    List2_ = new QListWidget(this);
    List2_->setObjectName(QStringLiteral("List2"));
    auto* drumsLabel = new QLabel(QStringLiteral("* = Drums/Percussion channel patch"), this);
    pathLabel_ = new QLabel(QStringLiteral("File path:"), this);
    pathLabel_->setObjectName(QStringLiteral("Label3"));
    // An explicit minimum replaces the label's size hint, so a long path is cut off instead of
    // demanding more width; the tooltip carries it in full.
    pathLabel_->setMinimumWidth(10);

    const auto button = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a dialog are auto-default, so without this Enter could press one of
        // them.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* add = button(QStringLiteral("Add ..."), "cmdAdd");
    QPushButton* remove = button(QStringLiteral("Remove"), "cmdRemove");
    QPushButton* up = button(QString(), "cmdUp");
    up->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    up->setToolTip(QStringLiteral("Move up"));
    QPushButton* down = button(QString(), "cmdDown");
    down->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    down->setToolTip(QStringLiteral("Move down"));
    QPushButton* options = button(QStringLiteral("Options"), "cmdOptions");
    QPushButton* ok = button(QStringLiteral("Ok"), "cmdOK");
    QPushButton* cancel = button(QStringLiteral("Cancel"), "cmdCancel");
    QPushButton* tests[3] = {button(QStringLiteral("Test C3"), "cmdTest_0"), button(QStringLiteral("Test C4"), "cmdTest_1"),
                             button(QStringLiteral("Test C5"), "cmdTest_2")};

    mnuOptions_ = new QMenu(this);
    mnuOptions_->setObjectName(QStringLiteral("mnuOptions"));
    QAction* import = mnuOptions_->addAction(QStringLiteral("Import list..."));
    import->setObjectName(QStringLiteral("mnuOptions_0"));
    QAction* exportList = mnuOptions_->addAction(QStringLiteral("Export list..."));
    exportList->setObjectName(QStringLiteral("mnuOptions_1"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(fileLabel, 0, 0);
    grid->addWidget(List1_, 1, 0, 6, 1);
    grid->addWidget(add, 1, 1);
    grid->addWidget(remove, 2, 1);
    grid->addWidget(up, 3, 1);
    grid->addWidget(down, 4, 1);
    grid->addWidget(options, 5, 1);
    grid->addWidget(pathLabel_, 7, 0, 1, 2);
    grid->addWidget(instLabel, 8, 0);
    grid->addWidget(List2_, 9, 0, 4, 1);
    grid->addWidget(tests[0], 9, 1);
    grid->addWidget(tests[1], 10, 1);
    grid->addWidget(tests[2], 11, 1);
    grid->addWidget(drumsLabel, 13, 0);
    auto* okCancel = new QHBoxLayout;
    okCancel->addStretch();
    okCancel->addWidget(ok);
    okCancel->addWidget(cancel);
    grid->addLayout(okCancel, 14, 0, 1, 2);
    setFixedSize(460, 520);

    // A test note lasts two seconds; EndTestNote stops the timer, so it fires once for a note.
    timer_.setInterval(2000);
    ConnectCommand(&timer_, &QTimer::timeout, this, [this] { EndTestNote(); });
    // The row also changes while the box is rebuilt or a file is moved; moving_ keeps those
    // changes from parsing files.
    ConnectCommand(List1_, &QListWidget::currentRowChanged, this, [this] {
        if (!moving_) FileSelected();
    });
    ConnectCommand(List2_, &QListWidget::itemClicked, this, [this] { Test(60); });
    ConnectCommand(add, &QPushButton::clicked, this, [this] { Add(); });
    ConnectCommand(remove, &QPushButton::clicked, this, [this] { Remove(); });
    ConnectCommand(up, &QPushButton::clicked, this, [this] { Move(true); });
    ConnectCommand(down, &QPushButton::clicked, this, [this] { Move(false); });
    ConnectCommand(options, &QPushButton::clicked, this, [this, options] {
        mnuOptions_->popup(options->mapToGlobal(QPoint(0, options->height())));
    });
    ConnectCommand(import, &QAction::triggered, this, [this] { ImportList(); });
    ConnectCommand(exportList, &QAction::triggered, this, [this] { ExportList(); });
    ConnectCommand(ok, &QPushButton::clicked, this, [this] { Ok(); });
    ConnectCommand(cancel, &QPushButton::clicked, this, [this] { close(); });
    // MIDI keys of C3, C4 and C5, 12 semitones apart and in the order of tests[].
    const std::int32_t keys[3] = {48, 60, 72};
    for (int i = 0; i < 3; ++i) ConnectCommand(tests[i], &QPushButton::clicked, this, [this, key = keys[i]] { Test(key); });
    new KeyPreview(this, nullptr, [this] { close(); });

    // The current list and its default marks.
    DLSList().Get_CurList(list_.Paths, list_.Marks);
    // FileSelected and Test use a row number as an index into list_.Paths, but the box skips empty
    // entries. With paths {a, empty, b}, row 1 would show b and index the empty entry; compacting
    // first makes the two agree.
    list_.Compact();
    FillFileList();
}

frmInstList::~frmInstList() { FreeTestSound(); }

// Rebuilds the file box from list_ and selects the same row number again, which may now hold
// another file. If the box has become too short for that number, no row is selected.
void frmInstList::FillFileList() {
    const int selected = List1_->currentRow();
    const bool wasMoving = moving_;
    moving_ = true;
    List1_->clear();
    const auto title = [](const std::string& path) { return DLSList().Get_SF2File_Title(path); };
    for (std::size_t i = 0; i < list_.Paths.size(); ++i)
        if (!list_.Paths[i].empty()) List1_->addItem(QString::fromStdString(list_.LineText(i, title)));
    // Restored rather than cleared, since Move sets the flag around this call. It comes before the
    // selection below so that, outside a move, selecting the row runs FileSelected and refreshes
    // the presets.
    moving_ = wasMoving;
    if (selected >= 0 && selected < List1_->count()) List1_->setCurrentRow(selected);
}

// Parses the selected file and lists its presets, with a star after drum presets. After a failed
// parse presetCount_ is -1, which makes Test refuse the message row shown in place of presets.
void frmInstList::FileSelected() {
    List2_->clear();
    const int row = List1_->currentRow();
    if (row < 0 || row >= list_.UsedCount()) return;
    const std::string& path = list_.Paths[static_cast<std::size_t>(row)];
    std::string title;
    presetCount_ =
        DLSList().Parse_SF2_File(path, title, presetNames_, presetPrograms_, presetBanks_, presetDrums_);
    if (presetCount_ == -1) {
        List2_->addItem(QStringLiteral("Invalid SF2 file"));
        return;
    }
    pathLabel_->setText(QStringLiteral("File path: ") + QString::fromStdString(path));
    pathLabel_->setToolTip(QString::fromStdString(path));
    // Entry 0 of the preset arrays is not used here, so preset i stands in row i - 1. The second
    // bound keeps the loop inside the name array should the count exceed it.
    for (std::int32_t i = 1; i <= presetCount_ && i < static_cast<std::int32_t>(presetNames_.size()); ++i) {
        const auto at = static_cast<std::size_t>(i);
        List2_->addItem(QString::fromStdString(presetNames_[at] + (presetDrums_[at] ? "*" : "")));
    }
}

// Plays the selected preset at Key. Stream and font are reused while the same file is tested, and
// built again for another file or after a failed attempt. With no preset selected currentRow() is
// -1, so preset is 0 and nothing sounds.
void frmInstList::Test(std::int32_t Key) {
    const int fileRow = List1_->currentRow();
    const int preset = List2_->currentRow() + 1;  // presets are listed from 1
    if (presetCount_ == -1 || fileRow < 0 || fileRow >= list_.UsedCount() || preset < 1 || preset > presetCount_)
        return;
    const std::string& path = list_.Paths[static_cast<std::size_t>(fileRow)];
    if (path != lastTested_ || testStream_ == 0 || testFont_ == 0) {
        // Also clears up after an earlier failure: when a font did not load, the stream exists
        // while testFont_ is 0.
        FreeTestSound();
        testStream_ = AudioLib::MIDI_StreamCreate(2, 0, static_cast<std::uint32_t>(OutputSampleRate));
        if (testStream_ == 0) return;
        AudioLib::ChannelPlay(testStream_, false);
        testFont_ = AudioLib::MIDI_FontInit(path, 0);
        if (testFont_ == 0) return;
        // Preset -1 takes in the whole font instead of a single preset, so the bank and program
        // events below can reach each of them.
        const AudioLib::MidiFont font{testFont_, -1, 0};
        AudioLib::MIDI_StreamSetFonts(testStream_, &font, 1);
    } else {
        // The old note must end before timerKey_ is overwritten, or its key would be lost and
        // nothing could release it.
        EndTestNote();
    }
    const auto at = static_cast<std::size_t>(preset);
    AudioLib::MIDI_StreamEvent(testStream_, 0, AudioLib::kMidiEventDrums, presetDrums_[at] ? 1 : 0);
    // In MIDI a bank choice takes effect with the program change that follows it, so the bank goes
    // first.
    AudioLib::MIDI_StreamEvent(testStream_, 0, AudioLib::kMidiEventBank, presetBanks_[at]);
    AudioLib::MIDI_StreamEvent(testStream_, 0, AudioLib::kMidiEventProgram, presetPrograms_[at]);
    AudioLib::MIDI_StreamEvent(testStream_, 0, AudioLib::kMidiEventVolume, 127);
    AudioLib::MIDI_StreamEvent(testStream_, 0, AudioLib::kMidiEventNote,
                               static_cast<std::uint32_t>(Key) | (100u << 16));
    timerKey_ = Key;
    timer_.start();
    // Reached only once the font has loaded, so lastTested_ names the file that testFont_ belongs
    // to.
    lastTested_ = path;
}

// Releases the last test note by sending its bare key, with no velocity. Without a stream it only
// stops the timer.
void frmInstList::EndTestNote() {
    if (testStream_ != 0)
        AudioLib::MIDI_StreamEvent(testStream_, 0, AudioLib::kMidiEventNote, static_cast<std::uint32_t>(timerKey_));
    timer_.stop();
}

// The stream goes before the font it plays from. Zeroed handles let Closing and then the
// destructor both call this without freeing anything twice, and the next Test builds the sound
// anew.
void frmInstList::FreeTestSound() {
    timer_.stop();
    if (testStream_ != 0) AudioLib::StreamFree(testStream_);
    if (testFont_ != 0) AudioLib::MIDI_FontFree(testFont_);
    testStream_ = 0;
    testFont_ = 0;
    lastTested_.clear();
}

void frmInstList::Add() {
    const auto path = AskForSoundFontFile("Open file");
    // Called ahead of the check for a cancelled choice, so it runs whatever the user did in the
    // dialog.
    MarkDialogClosed();
    if (!path) return;
    list_.Add(*path);
    FillFileList();
}

void frmInstList::Remove() {
    const int row = List1_->currentRow();
    if (row < 0) return;
    list_.Remove(row);
    // Cleared first because removing the last row leaves nothing selected; presetCount_ of -1 then
    // keeps Test silent. Otherwise FillFileList selects the file that took over the row and loads
    // its presets.
    List2_->clear();
    presetCount_ = -1;
    FillFileList();
}

// list_ answers with the file's new row, or a negative number when there was no move. The same
// file stays selected, so moving_ spares parsing it again and the preset box keeps its contents
// and selection.
void frmInstList::Move(bool up) {
    const int row = List1_->currentRow();
    const std::int32_t moved = up ? list_.MoveUp(row) : list_.MoveDown(row);
    if (moved < 0) return;
    moving_ = true;
    FillFileList();
    List1_->setCurrentRow(moved);
    moving_ = false;
}

// A failed write of the default list returns before close(), so the window stays open with its
// edits for another attempt.
void frmInstList::Ok() {
    list_.Compact();
    if (DefaultList_mode) {
        std::string error;
        const std::string file = DLSList().Get_DefaultList_Path();
        if (!fs::ReplaceFileAtomically(file, SoundFontListText(list_.UsedPaths()), &error)) {
            ui::ShowError("Can't write the default SoundFont list: " + file + "\r\n" + error);
            return;
        }
        DLSList().Load_DefaultList(true, true);
    } else {
        const std::vector<std::string> before = DLSList().CurList();
        const std::vector<std::string> after = list_.UsedPaths();
        // Empty slots are left out of the old list, so only a difference in the files or their
        // order marks the project as changed: {a, empty, b} against {a, b} is no change.
        std::vector<std::string> beforeUsed;
        for (const std::string& p : before)
            if (!p.empty()) beforeUsed.push_back(p);
        DLSList().Set_CurList(after);
        // The list is kept with the project.
        if (beforeUsed != after) ProjectChanged = true;
    }
    close();
}

// Writes the working copy, including edits not yet confirmed with Ok, in the same text form as the
// default list file.
void frmInstList::ExportList() {
    const ui::FileDialogResult chosen = ui::ShowSaveDialog(
        ui::FileDialogRequest{"Export list", {{"Text file (*.txt)", "*.txt"}}, ui::kSaveDialogFlags});
    MarkDialogClosed();
    if (chosen.Cancelled) return;
    const std::string path = WithTxtExtension(chosen.Path());
    std::string error;
    // The file the user named, not another whose name differs only in case.
    if (!fs::ReplaceFileAtomically(path, SoundFontListText(list_.UsedPaths()), &error, fs::TargetName::AsGiven))
        ui::ShowError("Can't write the list to: " + path + "\r\n" + error);
}

// Replaces the whole working copy with the paths of a list file. They are gathered in a local
// vector first, so a failed read leaves list_ untouched, and the project's list changes only on
// Ok.
void frmInstList::ImportList() {
    const auto path = AskForExistingFile("Import DLS list", {{"Text files (*.txt)", "*.txt"}}, ".txt");
    MarkDialogClosed();
    if (!path) return;
    std::vector<std::string> paths;
    const bool read = ReadSoundFontListFile(
        *path,
        [](const std::string& line) -> std::optional<std::string> {
            auto found = AskForSoundFontFile("Search file " + FileNameFromPath(line));
            MarkDialogClosed();
            return found;
        },
        paths);
    if (!read) {
        // The list stays as it was.
        ui::ShowError("Can't import the list from: " + *path);
        return;
    }
    // Imported entries carry no default mark.
    list_.Paths.assign(11, std::string());
    list_.Marks.assign(11, false);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i >= list_.Paths.size()) {
            // Both arrays grow together, since entry i of one belongs to entry i of the other. The
            // spare room avoids a resize for each file: the 12th path (i = 11) brings them to 32
            // entries, the 33rd to 53.
            list_.Paths.resize(i + 21);
            list_.Marks.resize(i + 21, false);
        }
        list_.Paths[i] = paths[i];
    }
    list_.Compact();
    FillFileList();
}

// Runs after Ok and Cancel alike. The test sound is released before the project's fonts are
// loaded; editing the default list skips that load.
void frmInstList::Closing() {
    FreeTestSound();
    if (!DefaultList_mode) DLSList().Load_CurList_Fonts();
    Q_EMIT Closed();
}

// DefaultList_mode stays false here, so the project's list is edited. Connecting after the show
// relies on ShowApplicationModal returning while the window is still open.
frmInstList* ShowSoundFontListDialog() {
    auto* window = new frmInstList(MainWindowWidget());
    window->ShowApplicationModal();
    ConnectCommand(window, &frmInstList::Closed, [] { EnableMainWindows(); });
    return window;
}

}  // namespace mvr
