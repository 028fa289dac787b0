/*
 * Loads the program's preferences into controls and stores them back in the global settings on Ok.
 * The default SoundFont list is shown by loading it into the shared DLSList(), so the constructor
 * first serializes the project's list into savedList_ and Closing puts it back. A browsed plug-in
 * folder waits in vstFolder_ until Ok. Ok, Cancel and Esc all go through close(), which closeEvent
 * refuses while the SoundFont list dialog is open.
 */
#include "ui/setup/frmSetup.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

#include "base/Settings.h"
#include "base/TextRoutines.h"
#include "model/GlobalChannelsManager.h"
#include "output/DLSListClass.h"
#include "ui/output/frmInstList.h"
#include "platform/files/BinaryFile.h"
#include "platform/ui/Ui.h"
#include "ui/program/KeyPreview.h"
#include "ui/program/WindowRoutines.h"
#include "project/ProjectState.h"
#include "ui/program/CommandGuard.h"

namespace mvr {
namespace {

// The index ties each rate to its button in Option2_: entry 3, 128, belongs to Option2_[3]. Both
// loading and storing rely on this match.
constexpr int kBitRates[8] = {64, 80, 96, 128, 160, 192, 256, 320};

}  // namespace

// The static is created empty on the first call and returned by reference, so one window can
// assign the handler that another runs. A caller must test it first, since calling an empty
// std::function throws.
std::function<void()>& SetupKeyboardLabelsRefresh() {
    static std::function<void()> refresh;
    return refresh;
}

frmSetup::frmSetup(QWidget* owner) : UnloadingDialog(owner) {
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("Melvora Setup"));

    // Each box is stored at its own number, so the boxes can be made in any order and under
    // different parents. Slot 0 stays null, and n must be below 8.
    const auto check = [this](int n, const QString& caption, QWidget* parent) {
        auto* c = new QCheckBox(caption, parent);
        c->setObjectName(QStringLiteral("Check%1").arg(n));
        Check_[static_cast<std::size_t>(n)] = c;
        return c;
    };

    // Audio path.
    auto* audio = new QGroupBox(QStringLiteral("Audio path:"), this);
    auto* audioLayout = new QVBoxLayout(audio);
    audioLayout->addWidget(new QLabel(QStringLiteral("Folder where audio data will be saved:"), audio));
    Text1_ = new QLineEdit(audio);
    Text1_->setObjectName(QStringLiteral("Text1"));
    audioLayout->addWidget(Text1_);

    // Default soundfonts.
    auto* fonts = new QGroupBox(QStringLiteral("Default soundfonts"), this);
    auto* fontsLayout = new QGridLayout(fonts);
    auto* fontsLabel = new QLabel(QStringLiteral("Soundfonts that will be loaded when a new file is created."), fonts);
    fontsLabel->setWordWrap(true);
    fontsLayout->addWidget(fontsLabel, 0, 0, 1, 2);
    List1_ = new QListWidget(fonts);
    List1_->setObjectName(QStringLiteral("List1"));
    List1_->setFixedHeight(60);
    auto* setUp = new QPushButton(QStringLiteral("Set up"), fonts);
    setUp->setObjectName(QStringLiteral("Command4"));
    fontsLayout->addWidget(List1_, 1, 0);
    fontsLayout->addWidget(setUp, 1, 1, Qt::AlignTop);

    // Event's editor setup.
    auto* editor = new QGroupBox(QStringLiteral("Event's editor setup"), this);
    auto* editorLayout = new QGridLayout(editor);
    editorLayout->addWidget(check(1, QStringLiteral("View Music Creator bar notes"), editor), 0, 0, 1, 3);
    editorLayout->addWidget(check(2, QStringLiteral("View Bars"), editor), 1, 0, 1, 3);
    editorLayout->addWidget(check(4, QStringLiteral("View beats (grid)"), editor), 2, 0, 1, 3);
    editorLayout->addWidget(check(5, QStringLiteral("View Midi notes number on note events."), editor), 3, 0, 1, 3);
    editorLayout->addWidget(check(6, QStringLiteral("Note reference lines always visible"), editor), 4, 0, 1, 3);
    editorLayout->addWidget(new QLabel(QStringLiteral("Notation:"), editor), 5, 0);
    // Radio buttons exclude each other within one parent, so the notation pair gets a container of
    // its own.
    auto* notation = new QWidget(editor);
    auto* notationLayout = new QHBoxLayout(notation);
    notationLayout->setContentsMargins(0, 0, 0, 0);
    Option1_[0] = new QRadioButton(QStringLiteral("Sharp (#)"), notation);
    Option1_[1] = new QRadioButton(QStringLiteral("Flat (B)"), notation);
    for (int i = 0; i < 2; ++i) {
        Option1_[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        notationLayout->addWidget(Option1_[static_cast<std::size_t>(i)]);
    }
    editorLayout->addWidget(notation, 5, 1, 1, 2);

    // Export to WMA bitrate.
    auto* wma = new QGroupBox(QStringLiteral("Export to WMA bitrate (kbit/s)"), this);
    auto* wmaLayout = new QGridLayout(wma);
    for (int i = 0; i < 8; ++i) {
        auto* o = new QRadioButton(QString::number(kBitRates[i]), wma);
        o->setObjectName(QStringLiteral("Option2_%1").arg(i));
        Option2_[static_cast<std::size_t>(i)] = o;
        wmaLayout->addWidget(o, i / 4, i % 4);
    }
    // The preset choice is made before the stored rate is looked up, so one button is checked even
    // when that lookup finds no match.
    QFont bold = Option2_[3]->font();
    bold.setBold(true);
    Option2_[3]->setFont(bold);
    Option2_[3]->setChecked(true);

    // VST Support.
    auto* vst = new QGroupBox(QStringLiteral("VST Support"), this);
    auto* vstLayout = new QGridLayout(vst);
    vstLayout->addWidget(check(3, QStringLiteral("Use VST plugins with Melvora"), vst), 0, 0, 1, 2);
    auto* browse = new QToolButton(vst);
    browse->setObjectName(QStringLiteral("Command5"));
    browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse->setToolTip(QStringLiteral("Browse"));
    Label11_ = new QLabel(vst);
    Label11_->setObjectName(QStringLiteral("Label11"));
    Label11_->setWordWrap(true);
    vstLayout->addWidget(browse, 1, 0, Qt::AlignTop);
    vstLayout->addWidget(Label11_, 1, 1);
    vstLayout->addWidget(check(7, QStringLiteral("Reset all VST data"), vst), 2, 0, 1, 2);
    vstLayout->setColumnStretch(1, 1);

    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    auto* help = new QPushButton(QStringLiteral("?"), this);
    help->setObjectName(QStringLiteral("Command3"));
    help->setToolTip(QStringLiteral("Help"));
    // Keeps a focused push button from claiming Enter as auto-default; the KeyPreview below sends
    // the key to Ok() instead.
    for (QPushButton* b : {ok, cancel, help, setUp}) b->setAutoDefault(false);

    auto* sections = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{audio, fonts, editor, wma, vst}) sections->addWidget(w);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addSpacing(8);
    buttons->addWidget(help);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(sections, 1);
    layout->addLayout(buttons);
    setFixedWidth(TwipsToPixels(5415) + 90);

    ConnectCommand(setUp, &QPushButton::clicked, this, [this] { SetUp(); });
    ConnectCommand(browse, &QToolButton::clicked, this, [this] { Browse(); });
    ConnectCommand(help, &QPushButton::clicked, this, [] { ShowHelpPage("window-melvora setup"); });
    ConnectCommand(ok, &QPushButton::clicked, this, [this] { Ok(); });
    ConnectCommand(cancel, &QPushButton::clicked, this, [this] { close(); });
    new KeyPreview(this, [this] { Ok(); }, [this] { close(); });

    // Loading.
    Check_[1]->setChecked(ShowMCBarNotes);
    Check_[2]->setChecked(ShowBars);
    Check_[4]->setChecked(Global_EVEd_ViewBeats);
    Check_[5]->setChecked(Global_EVEd_View_NoteNumbers != 0);
    Check_[6]->setChecked(Global_EVEd_View_Always_NoteReference != 0);
    // A notation other than sharps or flats selects neither; Ok then stores sharps.
    if (Global_Notation == 0 || Global_Notation == 1) Option1_[static_cast<std::size_t>(Global_Notation)]->setChecked(true);
    Check_[3]->setChecked(VST_EnablePlugins_Setting);
    Text1_->setText(QString::fromStdString(Projects_AudioPath));
    // Must run before FillSoundfontList() at the end of the constructor, which replaces the
    // contents of the same list object. Closing() reads the data back with the matching load call
    // and the same argument, 1.
    io::BinaryWriter scratch;
    DLSList().Save_to_File_V1(scratch, 1);
    savedList_ = scratch.Take();
    // A stored rate of 192 matches index 5, and checking that button clears the preset 128. A rate
    // missing from the table leaves 128 checked, which Ok then stores.
    for (int i = 0; i < 8; ++i)
        if (kBitRates[i] == Global_WMAExport_Bitrate) Option2_[static_cast<std::size_t>(i)]->setChecked(true);
    // A working copy: Browse() changes only this, so Cancel leaves VST_CustomPath alone.
    vstFolder_ = VST_CustomPath;
    Label11_->setText(QStringLiteral("VST Folder: ") + QString::fromStdString(VST_CustomPath));
    FillSoundfontList();
}

frmSetup::~frmSetup() = default;

// Loads the default list into the shared DLSList() and shows its entries. This displaces the
// project's list until Closing(), so savedList_ has to be filled before the first call.
void frmSetup::FillSoundfontList() {
    DLSList().Load_DefaultList(true, false);
    std::vector<std::string> paths;
    std::vector<bool> marks;
    DLSList().Get_CurList(paths, marks);
    List1_->clear();
    for (const std::string& path : paths) {
        if (path.empty()) continue;
        // The title is cut at a control character; if nothing is left of it, the file name is
        // shown, so an entry does not appear as a blank row.
        std::string title = TrimAtControlChar(DLSList().Get_SF2File_Title(path));
        if (title.empty()) title = FileNameFromPath(path);
        List1_->addItem(QString::fromStdString(title));
    }
}

// Opens the list dialog without waiting for it. The mode and the Closed connection are set before
// show(), and instList_ records that the dialog is open until the handler runs.
void frmSetup::SetUp() {
    auto* dialog = new frmInstList(this);
    dialog->setWindowTitle(QStringLiteral("Default soundfont list"));
    dialog->DefaultList_mode = true;
    dialog->setWindowModality(Qt::ApplicationModal);
    instList_ = dialog;
    ConnectCommand(dialog, &frmInstList::Closed, this, [this] { frmInstListObj_Closed(); });
    dialog->show();
}

void frmSetup::frmInstListObj_Closed() {
    // Cleared first, so that closeEvent() lets this window close again. The list is then read
    // anew, since the dialog may have changed the defaults.
    instList_ = nullptr;
    FillSoundfontList();
    activateWindow();
    setFocus();
}

void frmSetup::Browse() {
    const std::string folder = ui::BrowseForFolder("VST Plugins folder");
    MarkDialogClosed();
    // An empty result means that no folder was picked, and the earlier choice and its label stay.
    if (folder.empty()) return;
    vstFolder_ = folder;
    Label11_->setText(QStringLiteral("VST Folder: ") + QString::fromStdString(folder));
}

// Copies the controls into the global settings, refreshes the windows that depend on them and
// closes. Comparisons with the old VST values are made before those values are overwritten.
void frmSetup::Ok() {
    // Assigned in both cases, so an Ok with box 7 unchecked withdraws a reset requested earlier.
    VST_ResetAllData = false;
    if (Check_[7]->isChecked()) {
        VST_ResetAllData = true;
        ui::MsgBox("You will need to restart Melvora to reset the VSTs data");
    }
    ShowMCBarNotes = Check_[1]->isChecked();
    ShowBars = Check_[2]->isChecked();
    Global_EVEd_View_NoteNumbers = Check_[5]->isChecked() ? 1 : 0;
    Global_EVEd_View_Always_NoteReference = Check_[6]->isChecked() ? 1 : 0;
    Global_EVEd_ViewBeats = Check_[4]->isChecked();
    Global_Notation = Option1_[1]->isChecked() ? 1 : 0;
    for (int i = 0; i < 8; ++i)
        if (Option2_[static_cast<std::size_t>(i)]->isChecked()) Global_WMAExport_Bitrate = kBitRates[i];
    // The plug-ins are scanned at start-up only: a new folder, as a switch of
    // plug-ins on or off, counts from the next start, which the user is told once.
    const bool folderChanged = vstFolder_ != VST_CustomPath;
    // folderChanged had to be worked out before this line, after which the two paths are equal.
    VST_CustomPath = vstFolder_;
    // The first pair of brackets fetches the stored handler and the second runs it. This and the
    // editors' reload come after the assignments above, so both can work with the new notation and
    // view options.
    if (SetupKeyboardLabelsRefresh()) SetupKeyboardLabelsRefresh()();
    EvEditors_ReloadAll();
    // Kept in a variable because the message depends on it as well as the assignment. One message
    // covers a switch, a new folder or both.
    const bool switched = Check_[3]->isChecked() != VST_EnablePlugins_Setting;
    if (switched || folderChanged) ui::MsgBox("You need to restart Melvora to update changes to VST Settings");
    if (switched) VST_EnablePlugins_Setting = Check_[3]->isChecked();
    close();
}

// Refuses to close while instList_ is set. This window is the parent of that dialog, and its
// Closed handler still needs this window to refresh the list. Being a QPointer, instList_ also
// turns null if the dialog is destroyed.
void frmSetup::closeEvent(QCloseEvent* event) {
    if (instList_) {
        // The SoundFont list dialog it opened closes first.
        event->ignore();
        return;
    }
    UnloadingDialog::closeEvent(event);
}

// Runs for Ok and Cancel alike, so the default list loaded for display does not stay behind as the
// project's own.
void frmSetup::Closing() {
    ReturnToMainWindows();
    // The project's own SoundFont list comes back.
    io::BinaryReader scratch(savedList_);
    DLSList().Load_From_File_V1(scratch, 1);
}

frmSetup* ShowSetupDialog() {
    auto* window = new frmSetup(MainWindowWidget());
    window->ShowApplicationModal();
    return window;
}

}  // namespace mvr
