/*
 * Runs the arranger window: a ruler with bars, marks, tempo labels and chords, a panel of channel
 * rows, and a canvas of part boxes. The song lives in globals such as MCSong, MarksTable and
 * TempoMap, while the window keeps the view state, chiefly pixelsPerBeat_ and viewStartBeat_,
 * which its helpers read through callbacks. Many user actions go out through SendMsg or the
 * arranger functions, and the msg handlers or Update_View bring the controls back in line.
 * Update_View is the full redraw and works in a fixed order: rows, key lists, grid, boxes, rulers,
 * cursor. The flags settingScroll_ and settingKeyCombos_ mark changes the window makes to its own
 * controls, so they are not taken for the user's.
 */
#include "ui/musiccreator/frmMusicCreator.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>

#include <algorithm>
#include <chrono>

#include "base/NoteNames.h"
#include "base/Settings.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/MsgTypes.h"
#include "model/TempoChangeClass.h"
#include "transport/SongListsLogic.h"
#include "model/UndoModule.h"
#include "model/UndoPush.h"
#include "musiccreator/engine/MCLanes.h"
#include "musiccreator/engine/MCUndoSnapshot.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "musiccreator/window/EventsFromLane.h"
#include "musiccreator/window/SongKeyChange.h"
#include "musiccreator/window/TrackPanelLogic.h"
#include "platform/files/PathUtil.h"
#include "platform/ui/Ui.h"
#include "program/HotKeyRunner.h"
#include "program/MCLaneMessages.h"
#include "program/MsgManager.h"
#include "ui/channels/frmPatchSelectionWin.h"
#include "ui/controls/CoolHBar.h"
#include "ui/controls/KeptScrollBar.h"
#include "ui/controls/ControlSupport.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/controls/NHScrollbar.h"
#include "ui/controls/wbButton.h"
#include "ui/editors/events/EventsEditorCtrl.h"
#include "ui/musiccreator/parts/PartBoxWidget.h"
#include "ui/musiccreator/window/MCBarMenus.h"
#include "ui/musiccreator/window/MCHelpPane.h"
#include "ui/musiccreator/window/MCSharedMenus.h"
#include "ui/musiccreator/window/MCTrackMenus.h"
#include "ui/musiccreator/window/TrackPanelRow.h"
#include "ui/musiccreator/window/frmMC_AddChannel.h"
#include "ui/program/CommandGuard.h"
#include "ui/support/MainBarPictures.h"
#include "ui/support/frmContainer.h"
#include "ui/transport/SongWindowSupport.h"
#include "ui/program/TypedBoxes.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {

namespace {

// Colours here are written blue, green, red, with red in the lowest byte: 0x5C is 92, 0x72 is 114
// and 0x8F is 143.
constexpr std::int32_t kCursorColour = 0x8F725C;  // RGB(92, 114, 143)

// A plain child widget lets its parent's background show through until autoFillBackground is on,
// so the palette colour alone would not be seen.
void SetBack(QWidget* w, std::uint32_t Bgr) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, controls::PlainQColor(Bgr));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

QLabel* NewLabel(QWidget* Parent, const char* Name, const QString& Text, int X, int Y) {
    auto* l = new QLabel(Text, Parent);
    l->setObjectName(QString::fromLatin1(Name));
    l->move(X, Y);
    // The label gets its text's size at once, because no layout does it later and FitHeader reads
    // the widths to place the header row.
    l->adjustSize();
    return l;
}

QComboBox* NewList(QWidget* Parent, const char* Name, int X, int Y, int W) {
    auto* c = new QComboBox(Parent);
    c->setObjectName(QString::fromLatin1(Name));
    c->setGeometry(X, Y, W, 21);
    return c;
}

QFrame* NewBar(QWidget* Parent, const QString& Name, std::uint32_t Bgr) {
    auto* f = new QFrame(Parent);
    f->setObjectName(Name);
    controls::SetOwnBack(f, controls::PlainQColor(Bgr));
    // Clicks pass through the bar to the widget below, so a cursor or bar line lying on the ruler
    // does not swallow a click meant for it.
    f->setAttribute(Qt::WA_TransparentForMouseEvents);
    return f;
}

// The toolbar: index, tooltip, x, initially enabled. The buttons are 22 pixels
// wide, each 2 pixels after the one before: "Set up" follows "Delete" (at 174
// it lay over half of it).
struct ToolbarPlace {
    std::int32_t Index;
    const char* Tip;
    std::int32_t X;
    bool Enabled;
};
// The index is the number that ToolbarButtonPicture and CoolToolBar3_ButtonClicked switch on, so
// the three must agree. The x positions do not follow the index order: Delete at 162 ends at 184,
// and Set up begins at 186.
constexpr ToolbarPlace kToolbar[] = {
    {0, "Undo", 32, true},   {1, "Redo", 56, true},     {2, "Show help", 210, true},
    {3, "Set up", 186, true}, {4, "Add new channel", 0, true}, {5, "Delete", 162, false},
    {6, "Play", 90, true},    {7, "Play from", 114, true},   {8, "Stop", 139, true}};

// A toolbar button's picture: the one the other windows show for the same command.
QImage ToolbarButtonPicture(std::int32_t Index) {
    switch (Index) {
        case 0: return MainToolbarPicture(14);                  // undo
        case 1: return MainToolbarPicture(15);                  // redo
        case 2: return EventsEditorCtrl::ToolbarPicture(11);    // help
        case 3: return EventsEditorCtrl::ToolbarPicture(10);    // the grid and the new events' length
        case 4: return ButtonPicture(ButtonGlyph::Plus, 20);    // add a channel
        case 5: return EventsEditorCtrl::ToolbarPicture(6);     // delete
        case 6: return MainToolbarPicture(4);                   // play
        case 7: return EventsEditorCtrl::ToolbarPicture(8);     // play from
        case 8: return MainToolbarPicture(5);                   // stop
        // An unknown index gives a null image rather than another button's picture.
        default: return {};
    }
}

// The position in this list is the number in the menu item names mnu_AlignToGrid_0 to
// mnu_AlignToGrid_4 and the index a pick returns, so entries must keep their order.
constexpr std::array<double, 5> kGridStepList = {1, 0.5, 0.25, 0.125, 0.0625};
constexpr std::array<double, 7> kNewEventLengthList = {4, 2, 1, 0.5, 0.25, 0.125, 0.0625};

// The steady clock never runs backwards, so changing the computer's time cannot cut short or
// stretch the wait in ResizeTimer1_Timer.
std::int64_t SystemMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

frmMusicCreator::frmMusicCreator(QWidget* Owner, double DpiX, double DpiY) : QWidget(Owner, Qt::Window) {
    setObjectName(QStringLiteral("frmMusicCreator"));
    setWindowTitle(QStringLiteral("Music Creator"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A dpi given by the caller wins; 0 or less takes the primary screen's, and 96 is used where
    // there is no screen. At 96 the factors dpi / 96 used for the layout and the lane heights are
    // 1.
    dpiX_ = DpiX > 0 ? DpiX : (screen ? screen->logicalDotsPerInchX() : 96.0);
    dpiY_ = DpiY > 0 ? DpiY : (screen ? screen->logicalDotsPerInchY() : 96.0);
    Now = SystemMs;
    resize(780, 501);
    SetBack(this, 0xE0E0E0);
    BuildControls();
    BuildHelpPane();
    BuildMenus();

    // Both timers are members that also have this window as parent. Members are destroyed before
    // the QWidget base, so they have left the child list by the time the base deletes its
    // children.
    playTimer_.setParent(this);
    playTimer_.setObjectName(QStringLiteral("PlayTimer"));
    playTimer_.setInterval(10);
    resizeTimer1_.setParent(this);
    resizeTimer1_.setObjectName(QStringLiteral("ResizeTimer1"));
    resizeTimer1_.setInterval(100);
    ConnectCommand(&resizeTimer1_, &QTimer::timeout, this, [this] { ResizeTimer1_Timer(); });

    // The host gets the scale as a function, not a copy, so a change of zoom or scroll position
    // counts from its next call. The canvas and the hidden container it is given were made in
    // BuildControls, which therefore has to run first.
    canvasHost_ = std::make_unique<MCCanvasHost>(
        picture4_, [this] { return MCTimeScale{pixelsPerBeat_, viewStartBeat_}; }, VGetTickCount::MsSource{},
        tmpCtrlsContainer_, &playTimer_);
    canvasHost_->Layout.DpiScaleY = dpiY_ / 96.0;
    // Collects the visible boxes for UpdatePlayPos, which fits the cursor segments to them.
    // EventBoxesLast is the index of the last box and not a count, hence the <= in the loop.
    ShownBoxes = [this] {
        std::vector<arranger::BoxSpan> spans;
        for (std::int32_t i = 0; i <= canvasHost_->EventBoxesLast; ++i) {
            const MC_CtrlInterfaceClass& box = *canvasHost_->EventBoxes[static_cast<std::size_t>(i)];
            if (box.IsVisible) spans.push_back({box.top, box.left, box.Width});
        }
        return spans;
    };
    boxInteraction_ = std::make_unique<MCBoxInteraction>(
        *canvasHost_, MCBoxInteraction::WindowSide{[this] { return MCTimeScale{pixelsPerBeat_, viewStartBeat_}; },
                                                   [this] { return picture3_->width(); },
                                                   [this] { return alignToGrid_; }, [this] { return gridStep_; }});
    // The event box menu at a box's right click; the track menu at a row's "Options".
    trackMenus_ = std::make_unique<MCTrackMenus>(*this);
    boxInteraction_->ShowEventMenu = [this](std::int32_t EventI, bool IsTemplate) {
        trackMenus_->ShowEventMenu(EventI, IsTemplate);
    };
    // The key boxes: the user's choice (activated) changes the song key; the
    // window's own setting of them (under SettingKeyCombos) only lets the
    // keyboard follow. Any other change of their index does nothing.
    const auto wireKeyBox = [this](QComboBox* Box, void (*Chosen)(frmMusicCreator&, int)) {
        ConnectCommand(Box, qOverload<int>(&QComboBox::activated), this, [this, Chosen](int i) {
            if (i >= 0 && !settingKeyCombos_) Chosen(*this, i);
        });
        ConnectCommand(Box, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, Chosen](int i) {
            if (i >= 0 && settingKeyCombos_) Chosen(*this, i);
        });
    };
    // Each box supplies one half of the key and takes the other from MCSong, so choosing a new
    // note keeps Major or Minor, and the other way round.
    wireKeyBox(combo1_, [](frmMusicCreator& w, int Key) { w.UpdateSongKey(Key, MCSong.KeyMode); });
    wireKeyBox(combo3_, [](frmMusicCreator& w, int Mode) { w.UpdateSongKey(MCSong.KeyNote, Mode); });

    chordRuler_ = std::make_unique<MCChordRuler>(picture1_, picture4_,
                                                 [this] { return MCTimeScale{pixelsPerBeat_, viewStartBeat_}; });
    chordRuler_->Logic.LoadWorkerCtrl = [this](std::int32_t EventI) { canvasHost_->LoadWorkerCtrl(EventI); };
    chordRuler_->Logic.Update_View = [this] { Update_View(); };
    chordRuler_->Logic.View_UpdateChordBar = [this] { View_UpdateChordBar(); };
    // The bar menu's, the bar chord menu's and the free-space menu's commands.
    barMenus_ = std::make_unique<MCBarMenus>(
        *chordRuler_, *canvasHost_,
        MCBarMenus::WindowSide{this, [this] { return MCTimeScale{pixelsPerBeat_, viewStartBeat_}; },
                               [this] { return newEventLength_; },
                               [this](std::int32_t ExitValue, std::int32_t Note, std::int32_t Type) {
                                   frmMC_SetChordObj_Closed(ExitValue, Note, Type);
                               }});
    // A click on a box that clears the bar selection repaints the chord labels.
    boxInteraction_->ChordLabelsUnselected = [this] { View_UpdateChordBar(); };
    // The event is looked up among the boxes by its ID, with the visibility handed along for the
    // search to judge. A negative result means that no box was found, and nothing is unselected.
    chordRuler_->Logic.UnselectEventBox = [this](std::int32_t EventID) {
        const std::int32_t box = arranger::FindBoxByEventID(EventID, canvasHost_->EventBoxesLast, [this](std::int32_t i) {
            const MC_CtrlInterfaceClass& p = *canvasHost_->EventBoxes[static_cast<std::size_t>(i)];
            return arranger::BoxFacts{p.ID, p.IsVisible};
        });
        if (box >= 0) canvasHost_->EventBoxes[static_cast<std::size_t>(box)]->ctrlUnSelect();
    };
    chordRuler_->ChordChosen = [this](std::int32_t ExitValue, std::int32_t Note, std::int32_t Type) {
        frmMC_SetChordObj_Closed(ExitValue, Note, Type);
    };

    LoadWindow();
    // The window itself has the keys until the user clicks into a list or a box:
    // a key typed there is that control's, and a click on the ruler, the lanes or
    // the track panel gives the keys (and with them the hot keys) back.
    for (QWidget* surface : {static_cast<QWidget*>(this), picture1_, picture3_, picture5_})
        surface->setFocusPolicy(Qt::ClickFocus);
    // The focus goes to the window itself, since otherwise the first control in the tab order
    // could take it and the keys with it.
    setFocus(Qt::OtherFocusReason);
    // The song's operations (bars fitted, snapshots restored, a new song) redraw
    // this window and set its scroll range.
    arranger::SetArrangerHost(this);
    // Relayout asked for this already within LoadWindow, but at that time this window was not yet
    // the arranger's host. Asking again lets the range reach SetHScrollRange here.
    arranger::UpdateHScrollRange();
}

frmMusicCreator::~frmMusicCreator() {
    // The two global pointers are cleared only where they name this window, so another window
    // installed in its place stays registered.
    if (Views().MusicCreator == this) Views().MusicCreator = nullptr;
    if (arranger::InstalledArrangerHost() == this) arranger::SetArrangerHost(nullptr);
    // The controls go after this part of the window: what they signal or filter
    // while they are taken down (a text box losing its focus ends its editing)
    // must not reach it any more.
    for (QObject* child : findChildren<QObject*>()) {
        // Covers children at any depth, since findChildren searches the whole tree; the row labels
        // and ruler labels that had this window as event filter are among them.
        child->disconnect(this);
        child->removeEventFilter(this);
    }
}

// ---- Controls ----------------------------------------------------------------------------

void frmMusicCreator::BuildControls() {
    coolToolBar3_ = new controls::CoolToolBar(this);
    coolToolBar3_->setObjectName(QStringLiteral("CoolToolBar3"));
    coolToolBar3_->InitProperties();
    coolToolBar3_->setGeometry(4, 4, 238, 25);
    for (const ToolbarPlace& b : kToolbar) {
        coolToolBar3_->AddButton(b.Index, b.X, 1, 22, 22, b.Tip, 0);
        coolToolBar3_->SetzImg(b.Index, ToolbarButtonPicture(b.Index));
        coolToolBar3_->SetButtonEnabled(b.Index, b.Enabled);
    }
    ConnectCommand(coolToolBar3_, &controls::CoolToolBar::ButtonClicked, this,
                   [this](std::int32_t i) { CoolToolBar3_ButtonClicked(i); });

    label8_ = NewLabel(this, "Label8", QStringLiteral("BPM:"), 250, 10);
    text1_ = new QLineEdit(QStringLiteral("120"), this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setGeometry(282, 7, 33, 21);
    text1_->setAlignment(Qt::AlignCenter);
    text1_->installEventFilter(this);
    TakeDigitsOnly(text1_);
    ConnectCommand(text1_, &QLineEdit::returnPressed, this, [this] { Text1_Commit(); });
    // Qt raises editingFinished for Enter too, right after returnPressed. The focus test drops
    // that second signal, since the box still has the focus then, and lets the one for a lost
    // focus through.
    ConnectCommand(text1_, &QLineEdit::editingFinished, this, [this] {
        if (!text1_->hasFocus()) Text1_Commit();
    });

    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(i == 0 ? QStringLiteral("+") : QStringLiteral("-"), this);
        b->setObjectName(QStringLiteral("Command4_%1").arg(i));
        b->setGeometry(i == 0 ? 318 : 338, 7, 17, 20);
        // Without a focus policy a click on + or - leaves the focus in the tempo box. A half-typed
        // tempo is then read by Command4_Click as it stands and is not committed first by the loss
        // of focus.
        b->setFocusPolicy(Qt::NoFocus);
        ConnectCommand(b, &QPushButton::clicked, this, [this, i] { Command4_Click(i); });
        command4_[static_cast<std::size_t>(i)] = b;
    }

    label3_ = NewLabel(this, "Label3", QStringLiteral("Key signature:"), 362, 10);
    combo1_ = NewList(this, "Combo1", 438, 7, 41);
    combo3_ = NewList(this, "Combo3", 484, 7, 57);
    label4_ = NewLabel(this, "Label4", QStringLiteral("Zoom:"), 556, 10);
    combo4_ = NewList(this, "Combo4", 592, 7, 53);
    // activated is raised for the user's choice only, so the setCurrentIndex in LoadWindow fills
    // in the default without starting a zoom and a redraw.
    ConnectCommand(combo4_, qOverload<int>(&QComboBox::activated), this, [this](int i) { Combo4_Click(i); });

    combo2_ = NewList(this, "Combo2", 0, 36, 169);
    combo2_->setEditable(true);
    MakeMarksBox(combo2_);
    // The text is a caption and not an entry of the list. UpdateMarksComboBox saves and restores
    // it when it refills the list.
    combo2_->setEditText(QStringLiteral("Marks"));
    ConnectCommand(combo2_, qOverload<int>(&QComboBox::activated), this, [this](int i) { Combo2_Click(i); });

    check1_ = new QCheckBox(QStringLiteral("Align events to grid"), this);
    check1_->setObjectName(QStringLiteral("Check1"));
    check1_->setGeometry(4, 60, 165, 16);
    check1_->setChecked(true);
    ConnectCommand(check1_, &QCheckBox::clicked, this, [this] { alignToGrid_ = check1_->isChecked(); });
    check2_ = new QCheckBox(QStringLiteral("Scroll on Playback"), this);
    check2_->setObjectName(QStringLiteral("Check2"));
    check2_->setGeometry(4, 76, 165, 16);
    check2_->setChecked(true);

    picture1_ = new QWidget(this);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->setGeometry(176, 36, 417, 49);
    SetBack(picture1_, 0xFFFFFF);
    picture1_->installEventFilter(this);
    topPosShape_ = NewBar(picture1_, QStringLiteral("TopPosShape"), kCursorColour);
    topPosShape_->setGeometry(0, 0, 4, 49);
    // Stays hidden until UpdatePlayPos finds the play position within the shown beats.
    topPosShape_->hide();

    picture5_ = new QWidget(this);
    picture5_->setObjectName(QStringLiteral("Picture5"));
    picture5_->setGeometry(0, 92, 173, 381);
    picture2_ = new QWidget(picture5_);
    picture2_->setObjectName(QStringLiteral("Picture2"));
    // Picture5 is a window onto the much taller Picture2, which is scrolled by moving it to a
    // negative y. Picture4 lies in Picture3 in the same way, and VScroll1_Change moves the two by
    // the same amount so that rows and lanes stay level.
    picture2_->setGeometry(0, 0, 169, 10000);

    picture3_ = new QWidget(this);
    picture3_->setObjectName(QStringLiteral("Picture3"));
    picture3_->setGeometry(176, 92, 393, 385);
    SetBack(picture3_, 0xFFFFFF);
    // The canvas: the part boxes, grid lines, cursor segments and selection frames.
    picture4_ = new QWidget(picture3_);
    picture4_->setObjectName(QStringLiteral("Picture4"));
    picture4_->setGeometry(0, 0, 10000, 10000);
    // Hidden until the first full Update_View, so the empty canvas does not show before its lanes
    // are laid out.
    picture4_->hide();

    // Both scroll bars keep their pictures: a redraw that moves neither repaints neither.
    vScroll1_ = new controls::KeptScrollBar(Qt::Vertical, this);
    vScroll1_->setObjectName(QStringLiteral("VScroll1"));
    vScroll1_->setGeometry(576, 92, 17, 381);
    vScroll1_->setSingleStep(20);
    vScroll1_->setPageStep(50);
    // The range stays at zero until View_UpdateTrackList finds that the lanes are taller than the
    // panel.
    vScroll1_->setRange(0, 0);
    vScroll1_->setEnabled(false);
    ConnectCommand(vScroll1_, &QScrollBar::valueChanged, this, [this](int v) { VScroll1_Change(v); });

    hScroll1_ = new controls::KeptScrollBar(Qt::Horizontal, this);
    hScroll1_->setObjectName(QStringLiteral("HScroll1"));
    hScroll1_->setGeometry(176, 480, 417, 17);
    // The bar counts in beats: its value becomes viewStartBeat_, the first beat shown. The range
    // given here stands only until SetHScrollRange sets the song's.
    hScroll1_->setRange(0, 100);
    hScroll1_->setPageStep(10);
    ConnectCommand(hScroll1_, &QScrollBar::valueChanged, this, [this](int v) { HScroll1_Change(v); });

    command3_ = new QPushButton(QStringLiteral("Add channel"), this);
    command3_->setObjectName(QStringLiteral("Command3"));
    command3_->setGeometry(88, 476, 85, 21);
    ConnectCommand(command3_, &QPushButton::clicked, this, [this] { Command3_Click(); });

    // The hidden part editors of the five styles live here.
    tmpCtrlsContainer_ = new QWidget(this);
    tmpCtrlsContainer_->setObjectName(QStringLiteral("TmpCtrlsContainer"));
    tmpCtrlsContainer_->hide();
}

void frmMusicCreator::BuildHelpPane() {
    // The help pane: "Help", its "X", the topics list and the page browser.
    helpPane_ = new MCHelpPane(this);
    helpPane_->setObjectName(QStringLiteral("HelpPane"));
    helpPane_->setGeometry(596, 36, 177, 437);
    // Relayout reads Global_MC_ShowHelp to decide whether the pane shows and how far the ruler,
    // the lanes and the scroll bars may reach to the right.
    ConnectCommand(helpPane_, &MCHelpPane::CloseClicked, this, [this] { Relayout(); });
}

void frmMusicCreator::BuildMenus() {
    mnuMarkClickTop_ = new QMenu(this);
    mnuMarkClickTop_->setObjectName(QStringLiteral("mnuMarkClickTop"));
    const char* markItems[] = {"Change Mark color...", "-", "Delete Mark"};
    // The separator takes a number of its own, so "Delete Mark" reaches mnuMarkClick_Click as 2
    // and not as 1.
    for (int i = 0; i < 3; ++i) {
        if (std::string(markItems[i]) == "-") {
            mnuMarkClickTop_->addSeparator();
            continue;
        }
        QAction* a = mnuMarkClickTop_->addAction(QString::fromLatin1(markItems[i]));
        ConnectCommand(a, &QAction::triggered, this, [this, i] { mnuMarkClick_Click(i); });
    }
    mnuMarkPictureClickTop_ = new QMenu(this);
    mnuMarkPictureClickTop_->setObjectName(QStringLiteral("mnuMarkPictureClickTop"));
    const char* rulerItems[] = {"Add new mark...", "Add new tempo change...", "-", "Set end of previous mark"};
    // The numbers count the separator here too: the last entry is 3 in mnuMarkPictureClick_Click,
    // and Ruler_Click finds the same entry with actions().at(3).
    for (int i = 0; i < 4; ++i) {
        if (std::string(rulerItems[i]) == "-") {
            mnuMarkPictureClickTop_->addSeparator();
            continue;
        }
        QAction* a = mnuMarkPictureClickTop_->addAction(QString::fromLatin1(rulerItems[i]));
        ConnectCommand(a, &QAction::triggered, this, [this, i] { mnuMarkPictureClick_Click(i); });
    }
    // Starts empty; ShowPlayFromPopup adds one entry for each mark when it needs them.
    mnuPlayfromTop_ = new QMenu(this);
    mnuPlayfromTop_->setObjectName(QStringLiteral("mnuPlayfromTop"));
}

// ---- Start-up ------------------------------------------------------------------------------

void frmMusicCreator::LoadWindow() {
    // 1. The help browser starts blank; the topics come from the help index.
    helpPane_->LoadHelpIndex();
    // 4. The key list: the twelve note names; 8. the key mode.
    for (std::int32_t n = 0; n < 12; ++n) combo1_->addItem(QString::fromStdString(NoteName(n, true)));
    // The order matters: Major at 0 and Minor at 1 are the values passed on as the key mode, and
    // Update_View shows mode 0 as entry 0.
    combo3_->addItems({QStringLiteral("Major"), QStringLiteral("Minor")});
    // 6. The zoom list: entries 0..ZoomCount, the default chosen.
    zoomLevels_ = arranger::InitZoomTable();
    combo4_->clear();
    for (std::int32_t i = 0; i <= arranger::ZoomCount; ++i)
        combo4_->addItem(QString::fromStdString(zoomLevels_[static_cast<std::size_t>(i)].Caption));
    combo4_->setCurrentIndex(arranger::kDefaultZoomEntry);
    // 7. On a screen other than 96 dpi the scale follows it, shown as its percentage.
    const arranger::StartZoom zoom = arranger::StartZoomFor(zoomLevels_, dpiX_);
    // The scale comes from StartZoomFor and not from the entry chosen above, so the text in the
    // box can be a percentage that is not in the list.
    pixelsPerBeat_ = zoom.PixelsPerBeat;
    combo4_->setEditable(true);
    MakeZoomBox(combo4_);
    combo4_->setEditText(QString::fromStdString(zoom.Text));
    text1_->setText(QString::number(SongBPM));
    // Runs after the lists and texts are filled, because it measures them.
    FitHeader();
    // 9. The shared menus, their chord submenus and "..." named in the current notation.
    sharedMenus_ = std::make_unique<MCSharedMenus>();
    // Registered before Relayout, with the menus already made, so the window is known by the time
    // its first redraw is scheduled.
    RegisterMusicCreatorWindow(this);
    Relayout();
}

void frmMusicCreator::FitHeader() {
    // Each label as wide as its text, each list as its longest entry, in the font in use.
    for (QLabel* l : {label8_, label3_, label4_}) l->resize(std::max(l->width(), WidthForText(l, l->text())), l->height());
    for (QComboBox* c : {combo1_, combo3_, combo4_}) {
        int width = c->width();
        for (int i = 0; i < c->count(); ++i) width = std::max(width, WidthForText(c, c->itemText(i)));
        // An editable list can show a text that is not one of its entries, such as a zoom for
        // another dpi, so the current text is measured as well.
        if (c->isEditable()) width = std::max(width, WidthForText(c, c->currentText()));
        c->resize(width, c->height());
    }
    // The row keeps its design places where they leave room, and moves right where not.
    constexpr int kGap = 3;
    // Walks the row from left to right, so the order of the widgets below must match their order
    // on screen. If "BPM:" at x 250 grows to 40 pixels, right becomes 293 and the tempo box moves
    // from 282 to 293; with its width of 33 the next limit is 329, which pushes the + button on
    // from 318.
    int right = 0;
    for (QWidget* w : {static_cast<QWidget*>(coolToolBar3_), static_cast<QWidget*>(label8_),
                       static_cast<QWidget*>(text1_), static_cast<QWidget*>(command4_[0]),
                       static_cast<QWidget*>(command4_[1]), static_cast<QWidget*>(label3_),
                       static_cast<QWidget*>(combo1_), static_cast<QWidget*>(combo3_), static_cast<QWidget*>(label4_),
                       static_cast<QWidget*>(combo4_)}) {
        if (w->x() < right) w->move(right, w->y());
        right = w->x() + w->width() + kGap;
    }
}

void frmMusicCreator::ShowAtStartUp(std::int32_t State) {
    // Below the main window's bars, so that a window left in front covers none of them.
    if (QWidget* owner = parentWidget()) {
        const QRect frame = owner->frameGeometry();
        move(frame.left() + 40, frame.top() + 140);
    }
    // 1 is the number WindowState returns for a minimised window; any other value shows the window
    // at its normal size.
    if (State == 1) showMinimized();
    else show();
}

std::int32_t frmMusicCreator::WindowState() {
    // Tested before the maximised state because Qt can hold both at once: a maximised window that
    // was then minimised reports 1.
    if (isMinimized()) return 1;
    if (isMaximized()) return 2;
    return 0;
}

void frmMusicCreator::ShowNormalAndFocus() {
    // showNormal is left out for a window already on screen, since it would undo a maximised
    // state.
    if (isMinimized() || !isVisible()) showNormal();
    raise();
    activateWindow();
}

// ---- Layout and redraw -----------------------------------------------------------------------

std::int32_t frmMusicCreator::GetTrackHeight(std::int32_t Style) const {
    // Scaled with the vertical dpi and rounded: a lane of 100 pixels at 96 dpi becomes 125 at 120
    // dpi.
    return static_cast<std::int32_t>(std::lround(arranger::LaneHeightAt96(Style) * dpiY_ / 96.0));
}

// Redraws and rulers wait until both arrays have entries, since they index into them.
bool frmMusicCreator::SongArraysExist() const { return !MCSong.Events.empty() && !MCSong.Bars.empty(); }

std::int32_t frmMusicCreator::VisibleBeats() const {
    // Counts whole beats only: 393 pixels at 40 pixels per beat give 9. A scale of zero gives 0
    // and avoids the division.
    return pixelsPerBeat_ > 0 ? picture3_->width() / pixelsPerBeat_ : 0;
}

std::int32_t frmMusicCreator::RulerWidth() const { return picture1_->width(); }

void frmMusicCreator::SetHScrollRange(std::int32_t Max, bool Enabled) {
    // setRange may pull the bar's value down and raise valueChanged; the flag makes
    // HScroll1_Change ignore that, so no redraw starts in the middle of this. Because the signal
    // is ignored, viewStartBeat_ has to be corrected by hand further down.
    settingScroll_ = true;
    hScroll1_->setRange(0, std::max(0, Max));
    hScroll1_->setEnabled(Enabled);
    settingScroll_ = false;
    // A shorter range pulls the view back with it.
    if (viewStartBeat_ > hScroll1_->maximum()) viewStartBeat_ = hScroll1_->maximum();
}

void frmMusicCreator::ResetForNewSong() {
    canvasHost_->ResetForNewSong();
}

void frmMusicCreator::ShowNewSong() {
    text1_->setText(QString::number(SongBPM));
    viewStartBeat_ = 0;
    // The bar goes back to 0 under the flag, so the redraw comes once, from the call below, and
    // not also from HScroll1_Change.
    settingScroll_ = true;
    hScroll1_->setValue(0);
    settingScroll_ = false;
    Update_View();
}

void frmMusicCreator::Relayout() {
    // A minimised or very small window keeps its former layout and starts no redraw; the next
    // resize or restore comes back here.
    if (isMinimized()) return;
    const int w = width(), h = height();
    if (w <= 500 || h <= 150) return;
    const auto sx = [this](int n) { return static_cast<int>(std::lround(n * dpiX_ / 96.0)); };
    const auto sy = [this](int n) { return static_cast<int>(std::lround(n * dpiY_ / 96.0)); };
    const bool help = Global_MC_ShowHelp != 0;
    int right = w;
    if (help) {
        // The pane's list and browser: their left at L, the browser down to the window's foot.
        const int paneWidth = helpPane_->width();
        right = w - (paneWidth + 8);
        const int l = w - (paneWidth + 4);
        // The height makes the pane end level with the track panel, which starts at y 92 and is h
        // - sy(112) high. With h 501 at 96 dpi and the pane at y 36, it is 389 + 56 = 445 high, so
        // both end at 481.
        helpPane_->setGeometry(l, helpPane_->y(), paneWidth, h - sy(112) + (92 - helpPane_->y()));
    }
    // In a window 780 wide, a pane of 177 puts right at 595 and the pane at 599. At 96 dpi the
    // ruler, which starts at 176, is then 403 wide and the vertical bar moves to 579. With the
    // pane hidden, right is the full width.
    helpPane_->setVisible(help);
    for (QWidget* c : {picture1_, picture3_, static_cast<QWidget*>(hScroll1_)})
        c->resize(std::max(1, right - c->x() - sx(16)), c->height());
    vScroll1_->move(right - sx(16), vScroll1_->y());
    for (QWidget* c : {static_cast<QWidget*>(vScroll1_), picture5_, picture3_})
        c->resize(c->width(), std::max(1, h - sy(112)));
    hScroll1_->move(hScroll1_->x(), h - hScroll1_->height());
    command3_->move(command3_->x(), h - command3_->height());
    // Each layout restarts the wait, so the costly redraw follows when the resizing has stopped
    // and not at each step of it.
    lastResizeTime_ = Now();
    arranger::UpdateHScrollRange();
    resizeTimer1_.start();
}

void frmMusicCreator::ResizeTimer1_Timer() {
    // The timer ticks every 100 ms and more than 250 ms must have passed since the last layout.
    // After a single resize the redraw therefore usually comes on the third tick, and dragging the
    // window's edge keeps putting it off.
    if (Now() - lastResizeTime_ <= 250) return;
    resizeTimer1_.stop();
    Update_View();
}

void frmMusicCreator::Update_View() {
    // 1. Before the song arrays exist the redraw waits.
    if (!SongArraysExist()) {
        // A time one second ahead stretches the wait: the difference exceeds 250 only after more
        // than 1250 ms. The timer then calls Update_View again, which tests the arrays anew and
        // waits once more if they are still empty.
        lastResizeTime_ = Now() + 1000;
        resizeTimer1_.start();
        return;
    }
    // 2. Lanes and the track panel.
    View_UpdateTrackList();
    // 3. The key lists follow the song key without changing it.
    settingKeyCombos_ = true;
    // A key outside 0 to 11 shows the nearest note name, where a negative index would leave the
    // list blank. For the mode, any value other than 0 shows as Minor.
    combo1_->setCurrentIndex(std::clamp(MCSong.KeyNote, 0, 11));
    combo3_->setCurrentIndex(MCSong.KeyMode == 0 ? 0 : 1);
    settingKeyCombos_ = false;
    // 4, 5. The grid, the part boxes (released and rebuilt), the ruler and the chord ruler.
    // A window nobody sees (it starts minimised, and a new song is set up
    // before it first shows) leaves its grid and rulers to its next showing.
    canvasHost_->View_UpdateTrackLayout();
    const bool seen = RulersSeen();
    if (seen) View_UpdateGrid();
    // The boxes are rebuilt even while the window is out of sight; only the grid and the rulers
    // are put off.
    canvasHost_->View_UpdateEvents();
    if (seen) View_UpdateRulers();
    else rulersStale_ = true;
    // 6. The canvas shows, and the cursor stands where it stood.
    if (!picture4_->isVisible()) picture4_->show();
    // Automatic scrolling is off for this call, because a scroll would raise HScroll1_Change and
    // lead back into Update_View from within itself.
    UpdatePlayPos(lastPlayPos_, false);
}

bool frmMusicCreator::RulersSeen() const { return isVisible() && !isMinimized(); }

void frmMusicCreator::View_UpdateRulers() {
    // Cleared here, so an ordinary redraw also settles a put-off one and RedrawStaleRulers has
    // nothing left to do.
    rulersStale_ = false;
    View_UpdateRuleBar();
    View_UpdateMarks();
    View_UpdateChordBar();
    // The tempo labels come last and raise themselves, so they lie above what the earlier steps
    // placed on the ruler.
    View_UpdateTempoLabels();
}

void frmMusicCreator::RedrawStaleRulers() {
    // Called from both showEvent and changeEvent. Whichever comes first with the window in view
    // does the drawing, and the cleared flag makes the second call return at once.
    if (!rulersStale_ || !RulersSeen() || !SongArraysExist()) return;
    View_UpdateGrid();
    View_UpdateRulers();
}

void frmMusicCreator::LoadFile_UpdateView() {
    // The view returns to the first beat before the range is worked out for the loaded song, whose
    // length may differ. The marks list is refilled as well, because Update_View redraws the marks
    // on the ruler but not that list.
    viewStartBeat_ = 0;
    settingScroll_ = true;
    hScroll1_->setValue(0);
    settingScroll_ = false;
    arranger::UpdateHScrollRange();
    UpdateMarksComboBox();
    Update_View();
}

// ---- Track panel ---------------------------------------------------------------------------

TrackPanelRow* frmMusicCreator::Row(std::int32_t R) {
    // Rows are made on first need and kept for reuse: asking for row 3 when two exist makes rows 2
    // and 3. A row's number is its place in rows_ and stays the same; which channel it shows can
    // change with each redraw.
    while (static_cast<std::int32_t>(rows_.size()) <= R)
        rows_.push_back(new TrackPanelRow(picture2_, static_cast<std::int32_t>(rows_.size())));
    return rows_[static_cast<std::size_t>(R)];
}

void frmMusicCreator::PaintRowSwitches(TrackPanelRow& row, std::int32_t ChannelID) {
    // A channel without a slot in ChannelTable leaves the two labels in the colours they had. In
    // the table, -1 stands for on.
    const std::int32_t slot = GetChannelIndexEx(ChannelID, false);
    if (slot < 0) return;
    const ChannelRecord& c = ChannelTable[static_cast<std::size_t>(slot)];
    TrackPanelRow::SetLabelBack(row.MuteLabel, c.Mute == -1 ? arranger::kMuteOnColour : arranger::kSwitchOffColour);
    TrackPanelRow::SetLabelBack(row.SoloLabel, c.Solo == -1 ? arranger::kSoloOnColour : arranger::kSwitchOffColour);
}

// Fits the pool of rows to the planned lanes, then the cursor segments and the vertical scroll
// range, and at the end hides spare rows and connects new ones. Lane heights come from
// GetTrackHeight, so the rows line up with lanes scaled for the same dpi.
void frmMusicCreator::View_UpdateTrackList() {
    const arranger::TrackPanelPlan plan =
        arranger::PlanTrackRows(MCSong.Channels, [this](std::int32_t s) { return GetTrackHeight(s); });
    std::int32_t r = 0;
    for (const arranger::TrackRowPlan& p : plan.Rows) {
        TrackPanelRow& row = *Row(r);
        // The old position is compared first, so a redraw that changes no lane height or order
        // moves and restacks nothing.
        const bool moved = row.Top() != p.Top;
        if (moved) row.MoveTo(p.Top);
        const MCChannelData& c = MCSong.Channels[static_cast<std::size_t>(p.ChannelI)];
        const QString name = QString::fromStdString(p.Name);
        if (row.Label7->text() != name) row.Label7->setText(name);
        // The volume and pan come from the channel table. If the channel has no slot there, both
        // sliders keep what they last showed.
        const std::int32_t slot = GetChannelIndexEx(c.ChannelID, false);
        if (slot >= 0) {
            row.CoolHBar1->SetValue(GetChannelVolume(c.ChannelID));
            row.NHScrollbar1->WriteValue(ChannelTable[static_cast<std::size_t>(slot)].Pan);
        }
        row.wbButton3->SetCaption(QString::fromStdString(GetPatchNameWithNumber(c.ChannelID)));
        PaintRowSwitches(row, c.ChannelID);
        row.PaintAuto(c.Auto == -1);
        if (moved) row.Restack();
        // The Tag ties the row to its entry in MCSong.Channels. RowChannelI reads it when a
        // control is used, so the same row serves another channel after lanes are moved.
        row.Shape3->setProperty("Tag", QString::number(p.ChannelI));
        if (!row.IsVisible()) row.SetVisible(true);
        ++r;
    }
    // The play cursor's segments: one above each lane, one under the last.
    const std::vector<arranger::CursorSegment> segments = arranger::CursorSegments(plan, picture4_->height());
    // New segments are made hidden, and UpdatePlayPos shows them when the cursor is in view. With
    // one above each lane and one below the last, three lanes take four segments.
    while (posShape_.size() < segments.size()) {
        QFrame* bar = NewBar(picture4_, QStringLiteral("PosShape_%1").arg(posShape_.size()), kCursorColour);
        bar->hide();
        posShape_.push_back(bar);
    }
    // Surplus segments are deleted, unlike rows, which are only hidden; UpdatePlayPos walks the
    // whole vector and would show any that were left.
    while (posShape_.size() > segments.size()) {
        delete posShape_.back();
        posShape_.pop_back();
    }
    // Only the top and the height are set here. The x belongs to UpdatePlayPos, which may also fit
    // the height to the boxes again.
    for (std::size_t i = 0; i < segments.size(); ++i)
        posShape_[i]->setGeometry(posShape_[i]->x(), segments[i].Top, 3, segments[i].Height);
    // The vertical range: both pictures scroll together.
    const arranger::VerticalScroll v = arranger::PlanVerticalScroll(plan.TotalHeight, picture5_->height());
    // When the lanes fit, both pictures return to the top together, so a view scrolled down before
    // lanes were removed is not left showing empty space.
    if (!v.Enabled) {
        vScroll1_->setRange(0, 0);
        vScroll1_->setEnabled(false);
        picture2_->move(0, 0);
        picture4_->move(0, 0);
    } else {
        vScroll1_->setEnabled(true);
        vScroll1_->setRange(0, v.Max);
    }
    // r is the number of rows in use, so the rows from there on belong to no lane now. They keep
    // their old Tag, which is why the message handlers test the visibility first.
    for (std::size_t i = static_cast<std::size_t>(r); i < rows_.size(); ++i) rows_[i]->SetVisible(false);
    // Rows connect once, when they are made.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        TrackPanelRow& row = *rows_[i];
        // This function runs on each redraw. Without the mark on the row, connections would pile
        // up and one press of a button would run its handler several times.
        if (row.Shape3->property("Connected").toBool()) continue;
        row.Shape3->setProperty("Connected", true);
        // The handlers capture the row's number and not a channel; the channel is looked up
        // through the Tag at the moment of use.
        const auto R = static_cast<std::int32_t>(i);
        row.MuteLabel->installEventFilter(this);
        row.SoloLabel->installEventFilter(this);
        row.Label10->installEventFilter(this);
        row.MuteLabel->setProperty("Row", R);
        row.SoloLabel->setProperty("Row", R);
        row.Label10->setProperty("Row", R);
        ConnectCommand(row.NHScrollbar1, &controls::NHScrollbar::LeftMouseDown, this,
                       [this, R] { NHScrollbar1_Press(R); });
        ConnectCommand(row.NHScrollbar1, &controls::NHScrollbar::ValueChanged, this,
                       [this, R](std::int32_t& v) { NHScrollbar1_ValueChanged(R, v); });
        ConnectCommand(row.NHScrollbar1, &controls::NHScrollbar::RightClick, this,
                       [this, R] { NHScrollbar1_RightClick(R); });
        ConnectCommand(row.CoolHBar1, &controls::CoolHBar::ChangedMouseUp, this,
                       [this, R](std::int32_t v) { CoolHBar1_ChangedMouseUp(R, v); });
        ConnectCommand(row.wbButton1, &controls::wbButton::Click, this, [this, R] { wbButton1_Click(R); });
        ConnectCommand(row.wbButton2, &controls::wbButton::Click, this, [this, R] { wbButton2_Click(R); });
        ConnectCommand(row.wbButton4, &controls::wbButton::Click, this, [this, R] { wbButton4_Click(R); });
        ConnectCommand(row.wbButton3, &controls::wbButton::Click, this, [this, R] { wbButton3_Click(R); });
    }
}

// Turns a row's number into an index into MCSong.Channels, or -1. The Tag was written at the last
// redraw and the song may have changed since, so the index is checked against the present size and
// the channel must still be in use.
std::int32_t frmMusicCreator::RowChannelI(std::int32_t R) const {
    if (R < 0 || R >= static_cast<std::int32_t>(rows_.size())) return -1;
    bool ok = false;
    const std::int32_t i = rows_[static_cast<std::size_t>(R)]->Shape3->property("Tag").toString().toInt(&ok);
    if (!ok || i < 0 || i >= static_cast<std::int32_t>(MCSong.Channels.size())) return -1;
    if (MCSong.Channels[static_cast<std::size_t>(i)].Used == 0) return -1;
    return i;
}

std::int32_t frmMusicCreator::RowChannelID(std::int32_t R) const {
    const std::int32_t i = RowChannelI(R);
    // Callers compare with Const_NoValue before they send anything, so a row without a valid
    // channel does nothing when clicked.
    return i < 0 ? Const_NoValue : MCSong.Channels[static_cast<std::size_t>(i)].ChannelID;
}

void frmMusicCreator::MuteLabel_Click(std::int32_t R) {
    // Only the request is sent. The label changes colour when msgMuteStatusChanged reports the new
    // state, so it shows what the channel really has.
    const std::int32_t id = RowChannelID(R);
    if (id != Const_NoValue) SendMsg(Msg_MuteToggle, id);
}

void frmMusicCreator::SoloLabel_Click(std::int32_t R) {
    // As with mute, the colour follows from the status message, here through msgSoloStatusChanged.
    const std::int32_t id = RowChannelID(R);
    if (id != Const_NoValue) SendMsg(Msg_SoloToggle, id);
}

// Saves the undo step at the press, before the drag changes any value, so dragging the pan through
// many values is undone as one step.
void frmMusicCreator::NHScrollbar1_Press(std::int32_t R) {
    const std::int32_t slot = GetChannelIndexEx(RowChannelID(R), false);
    if (slot < 0) return;
    UndoPush(UndoPushKind::PanMap, "Change pan", ChannelTable[static_cast<std::size_t>(slot)].OutputIndex);
}

void frmMusicCreator::NHScrollbar1_ValueChanged(std::int32_t R, std::int32_t NewValue) {
    // Runs for each value during a drag and leaves the undo step to NHScrollbar1_Press; pushing
    // one here would make a step of each small move.
    const std::int32_t id = RowChannelID(R);
    if (id != Const_NoValue) SendMsg(Msg_SetChannelPan, id, NewValue);
}

// Puts the pan back to 64, the centre of MIDI's 0 to 127. It pushes its own undo step, since the
// one in NHScrollbar1_Press belongs to the left button, and it does so before the change is sent.
void frmMusicCreator::NHScrollbar1_RightClick(std::int32_t R) {
    const std::int32_t id = RowChannelID(R);
    const std::int32_t slot = GetChannelIndexEx(id, false);
    if (slot < 0) return;
    UndoPush(UndoPushKind::PanMap, "Change pan", ChannelTable[static_cast<std::size_t>(slot)].OutputIndex);
    SendMsg(Msg_SetChannelPan, id, 64);
}

// Sent when the mouse is released, not during the drag. The factor turns a slider value of 100
// into 127, the top of the MIDI range, and 50 into 63.5.
void frmMusicCreator::CoolHBar1_ChangedMouseUp(std::int32_t R, std::int32_t NewValue) {
    const std::int32_t id = RowChannelID(R);
    if (id != Const_NoValue) SendMsg(Msg_SetChannelVolume, id, NewValue * 1.27);
}

void frmMusicCreator::Label10_Click(std::int32_t R) {
    // A valid channel index also proves that R lies within rows_, so the row can be used below
    // without another check.
    const std::int32_t i = RowChannelI(R);
    if (i < 0) return;
    MCChannelData& c = MCSong.Channels[static_cast<std::size_t>(i)];
    // Auto is kept in the song itself as -1 for on and 0 for off. No message goes out for it, so
    // the row is repainted right here.
    c.Auto = c.Auto == -1 ? 0 : -1;
    rows_[static_cast<std::size_t>(R)]->PaintAuto(c.Auto == -1);
}

void frmMusicCreator::wbButton1_Click(std::int32_t R) {
    if (IsBusy()) return;
    // The lane is remembered in a global because the menu's commands run later; frmListObj_Closed
    // takes it as the lane that receives the events.
    TrackOptionsTarget = RowChannelI(R);
    if (TrackOptionsTarget >= 0) trackMenus_->ShowTrackMenu();
}

void frmMusicCreator::wbButton2_Click(std::int32_t R) {
    // The arranger reports whether the lane moved, and a full redraw follows only then. A row
    // without a valid channel hands on -1.
    if (arranger::MoveLaneUp(RowChannelI(R))) Update_View();
}

void frmMusicCreator::wbButton4_Click(std::int32_t R) {
    if (arranger::MoveLaneDown(RowChannelI(R))) Update_View();
}

void frmMusicCreator::wbButton3_Click(std::int32_t R) {
    // The picker is not opened while the program is busy, nor for a row whose channel is gone.
    if (IsBusy()) return;
    const std::int32_t id = RowChannelID(R);
    if (id == Const_NoValue) return;
    // Application-modal: this window and the main window take no input until it closes.
    ShowChannelPatchSelection(id, true);
}

// The msg handlers below work alike: they search the visible rows for the channel and update the
// one control concerned, with no redraw of the window. Hidden rows are passed over because their
// Tag may still name a channel they showed earlier.
void frmMusicCreator::msgPatchChanged(std::int32_t ChannelID, std::int32_t) {
    for (std::size_t r = 0; r < rows_.size(); ++r)
        if (rows_[r]->IsVisible() && RowChannelID(static_cast<std::int32_t>(r)) == ChannelID)
            rows_[r]->wbButton3->SetCaption(QString::fromStdString(GetPatchNameWithNumber(ChannelID)));
}

void frmMusicCreator::msgMuteStatusChanged(std::int32_t ChannelID, bool NewStatus) {
    for (std::size_t r = 0; r < rows_.size(); ++r)
        if (rows_[r]->IsVisible() && RowChannelID(static_cast<std::int32_t>(r)) == ChannelID)
            TrackPanelRow::SetLabelBack(rows_[r]->MuteLabel,
                                        NewStatus ? arranger::kMuteOnColour : arranger::kSwitchOffColour);
}

void frmMusicCreator::msgSoloStatusChanged(std::int32_t ChannelID, bool NewStatus) {
    for (std::size_t r = 0; r < rows_.size(); ++r)
        if (rows_[r]->IsVisible() && RowChannelID(static_cast<std::int32_t>(r)) == ChannelID)
            TrackPanelRow::SetLabelBack(rows_[r]->SoloLabel,
                                        NewStatus ? arranger::kSoloOnColour : arranger::kSwitchOffColour);
}

void frmMusicCreator::msgVolumeChanged(std::int32_t ChannelID, std::int32_t NewValue) {
    // Writes to the row's volume slider only; sending a volume is tied to the slider's
    // ChangedMouseUp, when the user lets go of it.
    for (std::size_t r = 0; r < rows_.size(); ++r)
        if (rows_[r]->IsVisible() && RowChannelID(static_cast<std::int32_t>(r)) == ChannelID)
            rows_[r]->CoolHBar1->SetValue(NewValue);
}

void frmMusicCreator::msgPanChanged(std::int32_t ChannelID, std::int32_t NewValue) {
    for (std::size_t r = 0; r < rows_.size(); ++r)
        if (rows_[r]->IsVisible() && RowChannelID(static_cast<std::int32_t>(r)) == ChannelID)
            rows_[r]->NHScrollbar1->WriteValue(NewValue);
}

void frmMusicCreator::msgUpdateAllPanValues() {
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (!rows_[r]->IsVisible()) continue;
        // No value comes with this message, so each shown row reads its own pan from ChannelTable;
        // a channel without a slot is left as it is.
        const std::int32_t slot = GetChannelIndexEx(RowChannelID(static_cast<std::int32_t>(r)), false);
        if (slot >= 0) rows_[r]->NHScrollbar1->WriteValue(ChannelTable[static_cast<std::size_t>(slot)].Pan);
    }
}

void frmMusicCreator::Disable() { setEnabled(false); }

void frmMusicCreator::EnableAndSetFocus() {
    // Enabled first, because a disabled widget cannot take the focus.
    setEnabled(true);
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

// ---- Add channel -----------------------------------------------------------------------------

void frmMusicCreator::Command3_Click() {
    std::vector<std::string> names(arranger::StyleDisplayNames.begin(), arranger::StyleDisplayNames.end());
    frmMC_AddChannel* dialog = frmMC_AddChannel::Open(this, names);
    // The user's answer arrives later through Closed, after this function has returned, so the
    // lane is added there and not here.
    ConnectCommand(dialog, &frmMC_AddChannel::Closed, this,
                   [this](int ExitValue, int DataType) { frmMC_AddChannelobj_Closed(ExitValue, DataType); });
    // The dialog is window-modal: this window and the main window above it take no input meanwhile.
}

void frmMusicCreator::frmMC_AddChannelobj_Closed(std::int32_t ExitValue, std::int32_t DataType) {
    // The windows get their input back before the answer is looked at, so this happens for a
    // cancelled dialog and a refused channel too.
    EnableMainWindows();
    EnableAndSetFocus();
    if (ExitValue == 1) {
        std::string message;
        // Checked before anything is added: a style that has reached its limit shows the reason
        // and returns with the song and the help page unchanged.
        if (!CheckStyleChannelLimit(static_cast<std::uint8_t>(DataType), message)) {
            ui::MsgBox(message, ui::Buttons::OK, ui::Icon::Error);
            return;
        }
        // The window is held in front while the lane is added and drawn. The two calls belong
        // together, and the early return above comes before the first of them.
        SetTopMost(this);
        AddLane(DataType);
        Update_View();
        SetNotTopMost(this);
    }
    // The page depends on whether the song has any channel, so adding the first one moves the help
    // from the introduction to the basics.
    LoadHelp_BasedOnChannels();
}

// ---- Toolbar and header ----------------------------------------------------------------------

void frmMusicCreator::SetToolbarButtonCaption(std::int32_t Index, const std::string& Caption) {
    if (!coolToolBar3_->ButtonIsUsed(Index)) return;
    std::int32_t x, y, w, h, special;
    std::string old;
    // The button's place, size and special value are read back and given to AddButton again, so
    // that only the caption differs.
    coolToolBar3_->GetButtonData(Index, x, y, w, h, old, special);
    coolToolBar3_->AddButton(Index, x, y, w, h, Caption, special);
}

std::string frmMusicCreator::ToolbarButtonCaption(std::int32_t Index) const {
    std::int32_t x, y, w, h, special;
    std::string caption;
    // An index without a button gives an empty caption, since GetButtonData is not called for it.
    if (coolToolBar3_->ButtonIsUsed(Index)) coolToolBar3_->GetButtonData(Index, x, y, w, h, caption, special);
    return caption;
}

void frmMusicCreator::CoolToolBar3_ButtonClicked(std::int32_t Index) {
    // Undo, Redo, Play and Play from are refused while the program is busy, but Stop is let
    // through even then, so that playback can be ended.
    switch (Index) {
    case 0:
        if (!IsBusy()) UndoModule::Undo();
        break;
    case 1:
        if (!IsBusy()) UndoModule::Redo();
        break;
    case 2:
        // The flag is global and Relayout is what acts on it, by showing or hiding the pane and
        // giving its width back to the ruler and the lanes.
        Global_MC_ShowHelp = Global_MC_ShowHelp != 0 ? 0 : 1;
        Relayout();
        break;
    case 3: ShowSetupPopup(); break;
    case 4: Command3_Click(); break;
    case 6:
        if (!IsBusy()) hotkeys::Button_Play(false);
        break;
    case 7:
        if (!IsBusy()) ShowPlayFromPopup();
        break;
    case 8: hotkeys::Button_Stop(); break;
    default: break;
    }
}

void frmMusicCreator::ShowSetupPopup() {
    // The shared set-up menu of the hidden menu form, its ticks on the current values.
    frmContainer& host = frmContainer::Instance();
    for (std::size_t i = 0; i < kGridStepList.size(); ++i)
        if (QAction* a = host.Item(QStringLiteral("mnu_AlignToGrid_%1").arg(i))) {
            a->setCheckable(true);
            // Comparing doubles for equality works here because a pick copies its value from this
            // same list, and powers of two are stored exactly.
            a->setChecked(kGridStepList[i] == gridStep_);
        }
    for (std::size_t i = 0; i < 4; ++i)
        if (QAction* a = host.Item(QStringLiteral("mnu_NewEventsSize_%1").arg(i))) {
            a->setCheckable(true);
            a->setChecked(kNewEventLengthList[i] == newEventLength_);
        }
    // The pick is a global that other shared menus use as well, so it is cleared first; a value
    // left from an earlier menu would count as a choice here. -1 means that nothing was picked.
    Shared_mnuEventClick_ClickedI = -1;
    host.Popup(frmContainer::SharedMenu::SetupTop, QCursor::pos(), [this] {
        const std::int32_t i = Shared_mnuEventClick_ClickedI;
        // Two globals describe the pick: the submenu, 0 for the grid and 1 for the length of new
        // events, and the entry within it. Entry 2 of submenu 0 sets a grid step of 0.25, while
        // entry 2 of submenu 1 sets a length of 1.
        if (i < 0) return;
        if (Shared_mnuEventClick_SubMenu1I == 0 && i < static_cast<std::int32_t>(kGridStepList.size()))
            gridStep_ = kGridStepList[static_cast<std::size_t>(i)];
        else if (Shared_mnuEventClick_SubMenu1I == 1 && i < 4)
            newEventLength_ = kNewEventLengthList[static_cast<std::size_t>(i)];
    });
}

void frmMusicCreator::ShowPlayFromPopup() {
    // Without marks there is nothing to choose from, so playback starts as with the Play button.
    if (combo2_->count() == 0) {
        hotkeys::Button_Play(false);
        return;
    }
    QList<QAction*> items = mnuPlayfromTop_->actions();
    // Entries are added as the number of marks grows and are never removed: after five marks
    // become three, the last two entries are hidden below. Each handler keeps its position, and
    // MarksComboMap turns that into a mark at the time of the click.
    while (items.size() < combo2_->count()) {
        const int i = static_cast<int>(items.size());
        QAction* a = mnuPlayfromTop_->addAction(QString());
        ConnectCommand(a, &QAction::triggered, this, [this, i] {
            if (i >= static_cast<int>(MarksComboMap.size())) return;
            const MarkRecord& m = MarksTable[static_cast<std::size_t>(MarksComboMap[static_cast<std::size_t>(i)])];
            // Playback starts 0.1 before the mark, so what lies exactly on the mark is still
            // ahead: a mark at 16 starts at 15.9. A mark at 0 starts at 0, never below.
            SendMsg(Msg_SetPlayPos, std::max(0.0, m.StartPos - 0.1));
            hotkeys::Button_Play(false);
        });
        items = mnuPlayfromTop_->actions();
    }
    for (int i = 0; i < items.size(); ++i) {
        items[i]->setVisible(i < combo2_->count());
        if (i < combo2_->count()) items[i]->setText(combo2_->itemText(i));
    }
    mnuPlayfromTop_->exec(QCursor::pos());
}

void frmMusicCreator::SetTempoText(const std::string& Text) { text1_->setText(QString::fromStdString(Text)); }

void frmMusicCreator::Text1_Commit() {
    // An empty box or a tempo out of range is refused: the box shows the song's again.
    const std::optional<std::int32_t> bpm = TempoFromText(text1_->text().toStdString());
    text1_->setText(QString::number(bpm.value_or(SongBPM)));
    // A message goes out only for a real change, so leaving the box without an edit sends nothing,
    // although the loss of focus can bring more than one commit.
    if (bpm && *bpm != SongBPM) SendMsg(Msg_SetTempo, *bpm);
}

void frmMusicCreator::Command4_Click(std::int32_t Index) {
    // Steps from what the box shows, which may be typed but not yet committed; SongBPM is handed
    // along as well. Index 0 is the + button and 1 the - button.
    const std::int32_t t = arranger::TempoStepValue(text1_->text().toStdString(), SongBPM, Index);
    text1_->setText(QString::number(t));
    if (t != SongBPM) SendMsg(Msg_SetTempo, t);
}

void frmMusicCreator::Combo4_Click(std::int32_t Item) {
    // ZoomCount is itself a valid entry, as the list runs from 0 to ZoomCount.
    if (Item < 0 || Item > arranger::ZoomCount) return;
    pixelsPerBeat_ = arranger::ZoomPixels(zoomLevels_[static_cast<std::size_t>(Item)]);
    combo4_->setEditText(combo4_->itemText(Item));
    // The new scale is set before this, because VisibleBeats depends on it: doubling the pixels
    // per beat halves the beats that fit.
    arranger::UpdateHScrollRange();
    Update_View();
}

void frmMusicCreator::Combo2_Click(std::int32_t Item) {
    if (Item < 0 || Item >= static_cast<std::int32_t>(MarksComboMap.size())) return;
    const MarkRecord& m = MarksTable[static_cast<std::size_t>(MarksComboMap[static_cast<std::size_t>(Item)])];
    // Shows the whole beat the mark lies in, so a mark at 12.75 scrolls to beat 12, or to the end
    // of the range if that comes first.
    viewStartBeat_ = std::min(static_cast<std::int32_t>(m.StartPos), hScroll1_->maximum());
    // Moving the bar redraws through HScroll1_Change. A bar that already stands there raises no
    // signal, so the redraw is then called directly.
    if (hScroll1_->value() != viewStartBeat_) hScroll1_->setValue(viewStartBeat_);
    else Update_View();
    SendMsg(Msg_SetPlayPos, m.StartPos);
}

void frmMusicCreator::HScroll1_Change(std::int32_t Value) {
    // Changes made in code under the flag are skipped; those callers set viewStartBeat_
    // themselves.
    if (settingScroll_) return;
    viewStartBeat_ = Value;
    Update_View();
}

void frmMusicCreator::VScroll1_Change(std::int32_t Value) {
    // The track panel and the canvas move by the same amount, which keeps each row beside its
    // lane. Nothing is redrawn, since both pictures hold their full height.
    picture2_->move(picture2_->x(), -Value);
    picture4_->move(picture4_->x(), -Value);
}

bool frmMusicCreator::ScrollOnPlayback() const { return check2_->isChecked(); }

// ---- Help ------------------------------------------------------------------------------------

bool frmMusicCreator::HelpShown() const { return Global_MC_ShowHelp != 0; }

std::string frmMusicCreator::HelpPage() const { return helpPane_->CurrentPage().toStdString(); }

void frmMusicCreator::SetHelpFile(const std::string& Page) { helpPane_->SetHelpFile(QString::fromStdString(Page)); }

void frmMusicCreator::LoadHelp_BasedOnChannels() {
    // -1 marks a channel in use. A song may have entries in the array and still no used channel,
    // so the array's size would not tell.
    const bool any = std::any_of(MCSong.Channels.begin(), MCSong.Channels.end(),
                                 [](const MCChannelData& c) { return c.Used == -1; });
    SetHelpFile(any ? "basics.html" : "intro.html");
}

// ---- Ruler -----------------------------------------------------------------------------------

void frmMusicCreator::View_UpdateRuleBar() {
    // The last argument is the index of the last bar, hence the size less one.
    const std::vector<arranger::BarNumberPlace> bars = arranger::RuleBarPlaces(
        viewStartBeat_, pixelsPerBeat_, picture1_->width(), static_cast<std::int32_t>(MCSong.Bars.size()) - 1);
    std::size_t n = 0;
    for (const arranger::BarNumberPlace& b : bars) {
        // Lines and labels are made in pairs, so both vectors have the same length and n indexes
        // either. Those not needed for this view are hidden at the end and used again later.
        if (n == line1_.size()) {
            line1_.push_back(NewBar(picture1_, QStringLiteral("Line1_%1").arg(n), 0x000000));
            QLabel* label = NewLabel(picture1_, "BeatNLabel", QString(), 0, 30);
            label->setObjectName(QStringLiteral("BeatNLabel_%1").arg(n));
            label->installEventFilter(this);
            beatNLabel_.push_back(label);
        }
        line1_[n]->setGeometry(b.X, 30, 1, 19);
        beatNLabel_[n]->setText(QString::fromStdString(b.Caption));
        beatNLabel_[n]->adjustSize();
        beatNLabel_[n]->move(b.X + 2, 32);
        // Records which bar the reused label now stands for, as it changes with scrolling and
        // zoom.
        beatNLabel_[n]->setProperty("Tag", b.BarIndex);
        line1_[n]->show();
        beatNLabel_[n]->show();
        ++n;
    }
    for (; n < line1_.size(); ++n) {
        line1_[n]->hide();
        beatNLabel_[n]->hide();
    }
}

void frmMusicCreator::View_UpdateMarks() {
    // The widths of the names are measured in the window's font and handed to MarkPlaces as a
    // function, so the placing itself needs no Qt.
    const QFontMetrics metrics(font());
    const std::vector<arranger::MarkPlace> marks =
        arranger::MarkPlaces(MarksTable, viewStartBeat_, pixelsPerBeat_, picture1_->width(),
                             [&](const std::string& name) { return metrics.horizontalAdvance(QString::fromStdString(name)); });
    std::size_t n = 0;
    for (const arranger::MarkPlace& m : marks) {
        if (n == label9_.size()) {
            auto* shape = new QFrame(picture1_);
            shape->setObjectName(QStringLiteral("Shape6_%1").arg(n));
            shape->setAttribute(Qt::WA_TransparentForMouseEvents);
            shape6_.push_back(shape);
            QLabel* label = NewLabel(picture1_, "Label9", QString(), 0, 2);
            label->setObjectName(QStringLiteral("Label9_%1").arg(n));
            label->installEventFilter(this);
            label9_.push_back(label);
        }
        QLabel* label = label9_[n];
        QFrame* shape = shape6_[n];
        // Only what changed is written: a style sheet or a caption costs a re-layout.
        const QString name = QString::fromStdString(MarksTable[static_cast<std::size_t>(m.Slot)].Name);
        // The size test also catches a change of font, where the name is the same but the label no
        // longer fits it.
        if (label->text() != name || label->size() != label->sizeHint()) {
            label->setText(name);
            label->adjustSize();
        }
        if (label->pos() != QPoint(m.LabelLeft, 2)) label->move(m.LabelLeft, 2);
        // The slot in MarksTable, which the event filter passes to Label9_Click. The label's own
        // number would not do, since labels are reused for whichever marks are in view.
        label->setProperty("Tag", m.Slot);
        const QRect shapeArea(m.ShapeLeft, 0, m.ShapeWidth, 16);
        if (shape->geometry() != shapeArea) shape->setGeometry(shapeArea);
        const auto fillTag = static_cast<int>(m.FillColour), borderTag = static_cast<int>(m.BorderColour);
        if (shape->property("FillColor") != QVariant(fillTag) || shape->property("BorderColor") != QVariant(borderTag)) {
            const QColor fill = controls::PlainQColor(m.FillColour), border = controls::PlainQColor(m.BorderColour);
            shape->setStyleSheet(QStringLiteral("QFrame { background: %1; border: 1px solid %2; }")
                                     .arg(fill.name(), border.name()));
            shape->setProperty("FillColor", fillTag);
            shape->setProperty("BorderColor", borderTag);
        }
        // The name goes to the front and its coloured box behind the other parts of the ruler, so
        // the box covers no bar number or label.
        label->raise();
        shape->lower();
        shape->show();
        label->show();
        ++n;
    }
    for (; n < label9_.size(); ++n) {
        label9_[n]->hide();
        shape6_[n]->hide();
    }
}

void frmMusicCreator::UpdateMarksComboBox() {
    // Clearing and refilling an editable list changes its text: the first entry added becomes the
    // current one. The text is saved here, and at the end no entry is chosen and the text is put
    // back.
    const QString shown = combo2_->currentText();
    combo2_->clear();
    // Maps a place in the list to a slot in MarksTable. List and map are rebuilt together, because
    // Combo2_Click and ShowPlayFromPopup use the place in one to index the other.
    MarksComboMap = arranger::MarksComboOrder(MarksTable);
    for (std::int32_t slot : MarksComboMap)
        combo2_->addItem(QString::fromStdString(MarksTable[static_cast<std::size_t>(slot)].Name));
    combo2_->setCurrentIndex(-1);
    combo2_->setEditText(shown);
}

void frmMusicCreator::View_UpdateTempoLabels() {
    const std::vector<arranger::TempoLabelPlace> labels =
        arranger::TempoLabelPlaces(TempoMap, viewStartBeat_, pixelsPerBeat_, picture3_->width());
    std::size_t n = 0;
    for (const arranger::TempoLabelPlace& t : labels) {
        if (n == tempoLabel_.size()) {
            QLabel* label = NewLabel(picture1_, "TempoLabel", QString(), 0, 16);
            label->setObjectName(QStringLiteral("TempoLabel_%1").arg(n));
            // The label's place in tempoLabel_ is fixed, so Index is written once. The tempo
            // change it stands for varies, so its ID goes into the Tag on each redraw.
            label->setProperty("Index", static_cast<int>(n));
            label->installEventFilter(this);
            tempoLabel_.push_back(label);
            tempoLine_.push_back(NewBar(picture1_, QStringLiteral("TempoLine_%1").arg(n), 0x0000C0));
        }
        QLabel* label = tempoLabel_[n];
        label->setText(QString::fromStdString(t.Caption));
        label->adjustSize();
        label->move(t.X + 3, 16);
        label->setProperty("Tag", QString::number(t.ID));
        tempoLine_[n]->setGeometry(t.X, 16, 1, 14);
        label->raise();
        tempoLine_[n]->raise();
        label->show();
        tempoLine_[n]->show();
        ++n;
    }
    // Labels and lines left over from a view with more tempo changes are hidden in pairs and kept
    // for later.
    for (; n < tempoLabel_.size(); ++n) {
        tempoLabel_[n]->hide();
        tempoLine_[n]->hide();
    }
}

// Stores the button and the place for Ruler_Click, which takes no arguments and must therefore be
// called after it.
void frmMusicCreator::Ruler_MouseUp(Qt::MouseButton Button, std::int32_t X) {
    rulerButton_ = Button;
    rulerX_ = X;
}

void frmMusicCreator::Ruler_Click() {
    // A left click moves the play position. A right click keeps its beat and the mark before it in
    // members, because the menu's command needs them after the click is over.
    if (rulerButton_ == Qt::LeftButton) {
        SendMsg(Msg_SetPlayPos, arranger::RulerPlayPos(rulerX_, pixelsPerBeat_, viewStartBeat_));
    } else if (rulerButton_ == Qt::RightButton) {
        RulerClickBeat = arranger::RulerClickBeat(rulerX_, pixelsPerBeat_, viewStartBeat_);
        RulerPrevMarkIndex = arranger::PreviousMarkIndex(MarksTable, RulerClickBeat);
        QAction* entry = mnuMarkPictureClickTop_->actions().at(3);
        // The entry's text is written anew for each click, as the previous mark depends on where
        // the user clicked; without one before that point the entry is greyed out.
        entry->setText(QString::fromStdString(arranger::PreviousMarkCaption(MarksTable, RulerPrevMarkIndex)));
        entry->setEnabled(RulerPrevMarkIndex >= 0);
        mnuMarkPictureClickTop_->exec(QCursor::pos());
    }
}

void frmMusicCreator::mnuMarkPictureClick_Click(std::int32_t Index) {
    if (Index == 0) {
        const std::optional<std::string> answer = ui::InputBox("Title: ", "Add new mark...", "");
        MarkDialogClosed();
        // An answer that RulerMarkAnswer turns down, as well as a cancelled box, gives no name,
        // and nothing is sent.
        if (const std::optional<std::string> name = arranger::RulerMarkAnswer(answer))
            SendMsg(Msg_AddMark, RulerClickBeat, -1.0, *name);
    } else if (Index == 1) {
        const std::optional<std::string> answer = ui::InputBox("BPM:", "Add new tempo change", "100");
        MarkDialogClosed();
        const std::optional<std::int32_t> bpm = arranger::RulerTempoAnswer(answer);
        if (!bpm) return;
        // Tempo changes go on whole beats: a click at 17.6 gives beat 17. A negative beat is
        // refused, and so is one for which ValidTempoBeatN returns 0.
        const double beat = std::trunc(RulerClickBeat);
        if (beat < 0) return;
        if (TempoMap.ValidTempoBeatN(beat) == 0.0) return;
        SendMsg(Msg_AddTempoChange, beat, *bpm);
    } else if (Index == 3) {
        if (RulerPrevMarkIndex < 0 || RulerPrevMarkIndex >= kMarksSlots) return;
        MarksTable[static_cast<std::size_t>(RulerPrevMarkIndex)].EndPos = RulerClickBeat;
        // No undo step, but the project has changed.
        ProjectChanged = true;
        // The end was written straight into MarksTable and not sent as a message, so the other
        // editors and this ruler are told to reload the marks here.
        Editors_LoadMarks();
        PanVolEditors_LoadMarks();
        View_UpdateMarks();
    }
}

void frmMusicCreator::Label9_Click(std::int32_t Tag) {
    // The menu's command learns the mark from MenuMarkI, so it has to be set before the menu
    // opens.
    MenuMarkI = Tag;
    mnuMarkClickTop_->exec(QCursor::pos());
}

void frmMusicCreator::mnuMarkClick_Click(std::int32_t Index) {
    if (MenuMarkI < 0 || MenuMarkI >= kMarksSlots) return;
    if (Index == 0) {
        ui::ColorDialogRequest request;
        // The dialog opens on the mark's present colour, and cancelling it sends nothing.
        request.initial = static_cast<std::uint32_t>(MarksTable[static_cast<std::size_t>(MenuMarkI)].Colour);
        const ui::ColorDialogResult chosen = ui::Ui().ShowColorDialog(request);
        if (chosen.Cancelled) return;
        SendMsg(Msg_SetMarkColor, MenuMarkI, static_cast<std::int32_t>(chosen.Color));
    } else if (Index == 2) {
        SendMsg(Msg_DeleteMark, MenuMarkI);
    }
}

void frmMusicCreator::TempoLabel_Click(std::int32_t Index, Qt::MouseButton Button) {
    if (Button != Qt::RightButton) return;
    if (Index < 0 || Index >= static_cast<std::int32_t>(tempoLabel_.size())) return;
    // The ID goes into a global before the shared menu opens, as that menu belongs to another form
    // and has no other link to this label.
    mnuTempoWorkID = tempoLabel_[static_cast<std::size_t>(Index)]->property("Tag").toString().toInt();
    frmContainer::Instance().Popup(frmContainer::SharedMenu::TempoProperties_Top, QCursor::pos());
}

// ---- Play cursor -----------------------------------------------------------------------------

void frmMusicCreator::UpdatePlayPos(double CurTime, bool AutoScroll) {
    // PlayPosStep does the arithmetic: whether the position is in view, its x, whether to scroll,
    // and the position to remember. The rest of the function applies its answer to the ruler's
    // cursor and the lanes' segments.
    const arranger::CursorStep step = arranger::PlayPosStep(CurTime, pixelsPerBeat_, viewStartBeat_,
                                                            picture3_->width(), AutoScroll, hScroll1_->maximum());
    if (step.InView) {
        topPosShape_->move(step.X, 0);
        // Keeps the ruler's cursor behind the bar numbers, mark names and tempo labels, which stay
        // readable as it passes.
        topPosShape_->lower();
        topPosShape_->show();
        if (!posShape_.empty()) {
            // The tops of the segments are gathered first because each height is worked out from
            // the whole set, together with the boxes shown at this x.
            std::vector<std::int32_t> tops;
            tops.reserve(posShape_.size());
            for (QWidget* p : posShape_) tops.push_back(p->y());
            const std::vector<arranger::BoxSpan> boxes = ShownBoxes ? ShownBoxes() : std::vector<arranger::BoxSpan>{};
            for (std::size_t i = 0; i < posShape_.size(); ++i) {
                QWidget* p = posShape_[i];
                const std::int32_t h = arranger::CursorSegmentHeight(tops, i, step.X, boxes, p->height());
                if (p->height() != h) p->resize(p->width(), h);
                p->move(step.X, p->y());
                p->raise();
                p->show();
            }
        }
    } else {
        topPosShape_->hide();
        for (QWidget* p : posShape_) p->hide();
        // A target of 0 or more moves the bar, which redraws the whole view through
        // HScroll1_Change. A negative one means no scroll, and the cursor stays hidden.
        if (step.ScrollTo >= 0) hScroll1_->setValue(step.ScrollTo);
    }
    lastPlayPos_ = step.LastPlayPos;
}

// ---- Events ----------------------------------------------------------------------------------

bool frmMusicCreator::eventFilter(QObject* Watched, QEvent* Event) {
    const QEvent::Type type = Event->type();
    if (Watched == text1_ && type == QEvent::FocusOut) {
        Text1_Commit();
        // Returning false lets the box handle the loss of focus itself, such as ending its caret.
        return false;
    }
    if (type != QEvent::MouseButtonRelease) return QWidget::eventFilter(Watched, Event);
    auto* mouse = static_cast<QMouseEvent*>(Event);
    auto* w = qobject_cast<QWidget*>(Watched);
    // A button released outside the widget it was pressed on does not count as a click, so the
    // user can slide off a label to call it off.
    if (!w || !w->rect().contains(mouse->position().toPoint())) return QWidget::eventFilter(Watched, Event);
    const Qt::MouseButton button = mouse->button();
    if (Watched == picture1_) {
        Ruler_MouseUp(button, static_cast<std::int32_t>(std::lround(mouse->position().x())));
        Ruler_Click();
        return true;
    }
    // The prefix of the object's name tells what was clicked. The names given in
    // View_UpdateRuleBar, View_UpdateMarks and View_UpdateTempoLabels must therefore keep these
    // beginnings.
    const QString name = Watched->objectName();
    if (name.startsWith(QLatin1String("BeatNLabel_"))) {
        // The bar numbers pass their clicks on in strip coordinates.
        Ruler_MouseUp(button, static_cast<std::int32_t>(std::lround(mouse->position().x())) + w->x());
        Ruler_Click();
        return true;
    }
    if (name.startsWith(QLatin1String("Label9_"))) {
        Label9_Click(w->property("Tag").toInt());
        return true;
    }
    if (name.startsWith(QLatin1String("TempoLabel_"))) {
        TempoLabel_Click(w->property("Index").toInt(), button);
        return true;
    }
    // The tests above handle the ruler, whose parts take other buttons too. What follows is the
    // row switches, which react to the left button alone.
    if (button != Qt::LeftButton) return QWidget::eventFilter(Watched, Event);
    // A widget without a Row gets -1, which RowChannelI turns into no channel, so the click
    // handlers do nothing with it.
    const std::int32_t row = w->property("Row").isValid() ? w->property("Row").toInt() : -1;
    if (name.startsWith(QLatin1String("MuteLabel_"))) MuteLabel_Click(row);
    else if (name.startsWith(QLatin1String("SoloLabel_"))) SoloLabel_Click(row);
    else if (name.startsWith(QLatin1String("Label10_"))) Label10_Click(row);
    else return QWidget::eventFilter(Watched, Event);
    return true;
}

void frmMusicCreator::keyPressEvent(QKeyEvent* Event) {
    // Esc ends a bar drag, with the bars back where they were; it changes
    // nothing else (the tempo stays: "-" is a button, not the window's cancel).
    if (Event->key() == Qt::Key_Escape) {
        chordRuler_->Logic.Escape();
        return;
    }
    QWidget::keyPressEvent(Event);
}

void frmMusicCreator::keyReleaseEvent(QKeyEvent* Event) {
    // A key typed into the window's lists and boxes reaches here too, on its
    // way up from them; the request refuses it.
    PostHotKeyRequest(Event, this);
    QWidget::keyReleaseEvent(Event);
}

void frmMusicCreator::closeEvent(QCloseEvent* Event) {
    // The user's close minimises; the program's own unloading closes.
    if (!ProgramClosing()) {
        // Refusing the event keeps the window and its contents, so the pointers to it in Views()
        // and the arranger stay valid.
        Event->ignore();
        showMinimized();
        return;
    }
    QWidget::closeEvent(Event);
}

void frmMusicCreator::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    Relayout();
}

// A minimised window paints nothing: the arranger, with its many lanes and
// labels, starts minimised, and without a window manager to iconify it (or
// while its icon only stands in a task bar) its paints would be thrown away.
// Restoring it paints it whole.
void frmMusicCreator::changeEvent(QEvent* Event) {
    QWidget::changeEvent(Event);
    if (Event->type() != QEvent::WindowStateChange) return;
    if (isMinimized()) {
        setUpdatesEnabled(false);
        return;
    }
    // Turns drawing back on after a restore, unless this window's drawing is locked at the moment;
    // then whoever holds the lock is left to end it.
    if (!updatesEnabled() && LockedWindow() != this) setUpdatesEnabled(true);
    // A window made and minimised at start-up was never laid out with the
    // settings read since (the help pane among them): it is laid out now.
    Relayout();
    RedrawStaleRulers();
}

void frmMusicCreator::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    // Showing a hidden window need not change its window state, so the put-off rulers are asked
    // for here as well as in changeEvent.
    RedrawStaleRulers();
}

// ---- The arrays' operations ------------------------------------------------------------------

void frmMusicCreator::AddLane(std::int32_t Style) {
    // There are five styles, 0 to 4. The test comes before the cast to one byte, which would turn
    // 256 into style 0.
    if (Style < 0 || Style > 4) return;
    arranger::AddMCChannel(static_cast<std::uint8_t>(Style), DispatcherLaneSends());
}

std::int32_t frmMusicCreator::GetMCData_BeatsLength() { return arranger::GetMCData_BeatsLength(); }

void frmMusicCreator::BarNotes_SetChord(std::int32_t BarN, std::int32_t ChordNote, std::int32_t ChordType) {
    chordRuler_->Logic.BarNotes_SetChord(BarN, ChordNote, ChordType);
}

void frmMusicCreator::frmMC_SetChordObj_Closed(std::int32_t ExitValue, std::int32_t ChordNote, std::int32_t ChordType) {
    // 1 means that a chord was chosen. It goes to the bar the chord menu was opened on, which the
    // ruler's logic remembers; any other value only gives the focus back.
    if (ExitValue == 1) SendMsg(Msg_SetBarChord, chordRuler_->Logic.MenuBarN, ChordNote, ChordType);
    EnableAndSetFocus();
}

void frmMusicCreator::Bars_AddFreeBars(std::int32_t StartBar, std::int32_t BarTotal) {
    arranger::Bars_AddFreeBars(StartBar, BarTotal);
}

void frmMusicCreator::Bars_DeleteBars(std::int32_t StartBar, std::int32_t BarTotal) {
    arranger::Bars_DeleteBars(StartBar, BarTotal);
}

void frmMusicCreator::UNDO_SaveToFile(const std::string& FileName) { arranger::UNDO_SaveToFile(FileName); }

void frmMusicCreator::UNDO_LoadFromFile(const std::string& FileName) { arranger::UNDO_LoadFromFile(FileName); }

// ---- Song key and events from another lane -------------------------------------------------------

void frmMusicCreator::UpdateSongKey(std::int32_t NewKey, std::int32_t NewMode) {
    arranger::SongKeyChangeSteps steps;
    // The flag is turned round: locked means updates off. With the canvas not painting, the boxes
    // can be changed one after the other without showing the steps between.
    steps.LockDrawing = [this](bool Locked) { picture4_->setUpdatesEnabled(!Locked); };
    steps.PassEvent = [this](std::int32_t EventI, std::int32_t Style, std::int32_t OldKey, std::int32_t OldMode,
                             std::int32_t Key, std::int32_t Mode) {
        boxInteraction_->PassEventForKeyChange(EventI, Style, OldKey, OldMode, Key, Mode);
    };
    steps.TransposeAll = [](std::int32_t Shift) { SendMsg(Msg_TransposeAll, Shift); };
    steps.Update_View = [this] { Update_View(); };
    // Handing over settingKeyCombos_ lets the arranger tell a key the window is only displaying
    // from one the user chose.
    arranger::UpdateSongKey(NewKey, NewMode, settingKeyCombos_, steps);
}

void frmMusicCreator::frmListObj_Closed(std::int32_t SelI, const std::string&) {
    // The events go to the lane whose Options menu was opened last, which wbButton1_Click stored
    // in TrackOptionsTarget.
    arranger::AddEventsFromLane(SelI, TrackOptionsTarget, AddEventsMode);
}

// ---- Installation ----------------------------------------------------------------------------

frmMusicCreator* InstallMusicCreatorWindow(QWidget* Owner) {
    // The real part boxes, unless a stand-in factory was put in place before.
    if (!MCPartBoxes()) MCPartBoxes() = [](std::int32_t StyleN, QWidget* Parent) -> MCPartBox* { return MakePartBox(StyleN, Parent); };
    auto* window = new frmMusicCreator(Owner);
    // The window stays hidden after it is made; ShowAtStartUp brings it up later in the state it
    // is given.
    window->hide();
    // The hook holds the plain window pointer and asks for the check box at each call, so a change
    // of "Scroll on Playback" counts at once. It must not be called after the window is gone.
    window->CanvasHost()->InstallEngineHooks([window] { return window->ScrollOnPlayback(); });
    // A window put in place before (a test's stand-in) stays the one the program calls.
    if (!Views().MusicCreator) Views().MusicCreator = window;
    return window;
}

}  // namespace mvr
