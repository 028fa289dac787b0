// The main window's left pane Picture1 (the octave selectors, the channel
// list's header and the list, the video panel's place), the main toolbar's
// commands, the recording-speed ticks, and the answers of the dispatcher and
// the runs that land on this window.

#include <QCursor>
#include <QMenu>

#include "input/KeyMap.h"
#include "model/GlobalChannelsManager.h"
#include "model/UndoModule.h"
#include "program/MainBarsLogic.h"
#include "program/MsgManager.h"
#include "transport/RunServices.h"
#include "ui/channels/ChannelsList.h"
#include "ui/controls/CoolHBar.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/controls/wbButton.h"
#include "ui/main/frmMain.h"
#include "ui/main/frmMainSongWindows.h"
#include "ui/input/HotKeyWindows.h"
#include "ui/main/MainPaneEvents.h"
#include "ui/output/frmMetronomeSetup.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/WindowRoutines.h"
#include "ui/transport/frmRecorder.h"

namespace mvr {

namespace {

// The octave marks: border and fill of the notes and of the QChords toolbar.
constexpr std::int32_t Bgr(int r, int g, int b) { return r | (g << 8) | (b << 16); }
constexpr std::int32_t kNotesBorder = Bgr(83, 115, 83);
constexpr std::int32_t kNotesFill = Bgr(181, 189, 183);
constexpr std::int32_t kQChordsBorder = Bgr(159, 61, 61);
constexpr std::int32_t kQChordsFill = Bgr(222, 179, 178);

// The left pane: lays its list out whenever its size changes.
class LeftPane : public QWidget {
public:
    LeftPane(QWidget* parent, std::function<void()> resized) : QWidget(parent), resized_(std::move(resized)) {}
    // Room for the header and one row of the list.
    QSize minimumSizeHint() const override { return QSize(231, 76 + 61); }
    QSize sizeHint() const override { return QSize(231, 480); }
    // The pane is shown and hidden with the dock that holds it ("X", and the
    // Windows menu that shows it again).
    void setVisible(bool visible) override {
        QWidget::setVisible(visible);
        if (QWidget* dock = parentWidget()) dock->setVisible(visible);
    }

protected:
    void resizeEvent(QResizeEvent*) override { RunGuarded(QStringLiteral("Picture1_Resize"), resized_); }

private:
    std::function<void()> resized_;
};

controls::CoolToolBar* NewOctaveBar(QWidget* parent, const QString& name, int y) {
    auto* bar = new controls::CoolToolBar(parent);
    bar->setObjectName(name);
    bar->InitProperties();
    bar->SetEnabled(true);
    bar->setGeometry(92, y, 133, 23);
    for (int i = 0; i < 6; ++i) bar->AddButton(i, 1 + 22 * i, 1, 20, 20, std::to_string(i + 1), 1);
    return bar;
}

controls::wbButton* NewSmallButton(QWidget* parent, const QString& name, const QString& caption, int x) {
    auto* b = new controls::wbButton(parent);
    b->setObjectName(name);
    b->InitProperties();
    b->SetCaption(caption);
    b->setGeometry(x, 58, 16, 16);
    return b;
}

// Whether a channel in use has the state.
bool AnyChannelInUseWith(std::int16_t ChannelRecord::*State) {
    for (std::size_t s = 0; s < 100; ++s) {
        const ChannelRecord& c = ChannelTable[s];
        if (c.InUse != 0 && c.*State != 0) return true;
    }
    return false;
}

// Sends Code for each channel in use that has the state.
void SendForChannelsWith(std::int16_t ChannelRecord::*State, std::int32_t Code) {
    for (std::size_t s = 0; s < 100; ++s) {
        const ChannelRecord& c = ChannelTable[s];
        if (c.InUse != 0 && c.*State != 0) SendMsg(Code, c.ChannelID);
    }
}

}  // namespace

// --- The left pane ------------------------------------------------------------------------------

void frmMain::CreateLeftPane(QWidget* Holder) {
    picture1_ = new LeftPane(Holder, [this] { Picture1_Resize(); });
    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->setFixedWidth(231);
    picture1_->setFocusPolicy(Qt::ClickFocus);
    PostHotKeysFrom(picture1_);

    auto* notes = new QLabel(QStringLiteral("Notes Octave:"), picture1_);
    notes->setObjectName(QStringLiteral("LabelNotesOctave"));
    notes->setGeometry(2, 6, 90, 16);
    QFont small = notes->font();
    small.setPixelSize(10);
    notes->setFont(small);
    coolToolBar1_ = NewOctaveBar(picture1_, QStringLiteral("CoolToolBar1"), 2);
    auto* qchords = new QLabel(QStringLiteral("QChords Octave:"), picture1_);
    qchords->setObjectName(QStringLiteral("LabelQChordsOctave"));
    qchords->setGeometry(2, 34, 90, 16);
    qchords->setFont(small);
    coolToolBar2_ = NewOctaveBar(picture1_, QStringLiteral("CoolToolBar2"), 30);
    ConnectCommand(coolToolBar1_, &controls::CoolToolBar::ButtonClicked, this,
                   [this](std::int32_t Index) { CoolToolBar1_ButtonClicked(Index); });
    ConnectCommand(coolToolBar2_, &controls::CoolToolBar::ButtonClicked, this,
                   [this](std::int32_t Index) { CoolToolBar2_ButtonClicked(Index); });
    CoolToolBar1_ButtonClicked(NotesOctave);
    CoolToolBar2_ButtonClicked(QChordsOctave);

    // The list's header: its title, the two clearing labels, help and close.
    auto* title = new QLabel(QStringLiteral("Channels list"), picture1_);
    title->setObjectName(QStringLiteral("Label1"));
    title->setGeometry(4, 59, 74, 15);
    QFont bold = small;
    bold.setPixelSize(10);
    bold.setBold(true);
    title->setFont(bold);
    const auto clearLabel = [this, small](const QString& name, const QString& text, const QString& tip, int x) {
        auto* l = new QLabel(text, picture1_);
        l->setObjectName(name);
        l->setFont(small);
        l->setGeometry(x, 58, 56, 15);
        l->setToolTip(tip);
        l->setStyleSheet(QStringLiteral("color: rgb(0, 0, 192); text-decoration: underline;"));
        l->hide();
        return l;
    };
    clearSoloLabel_ = clearLabel(QStringLiteral("ClearSoloLabel"), QStringLiteral("Clear Solo"),
                                 QStringLiteral("Click to clear the solo status of all channels"), 78);
    clearMuteLabel_ = clearLabel(QStringLiteral("ClearMuteLabel"), QStringLiteral("Clear Mute"),
                                 QStringLiteral("Click to clear the mute status of all channels"), 135);
    for (QLabel* l : {clearSoloLabel_, clearMuteLabel_}) l->setCursor(Qt::PointingHandCursor);
    OnLabelClick(clearSoloLabel_, [this] { ClearSoloLabel_Click(); });
    OnLabelClick(clearMuteLabel_, [this] { ClearMuteLabel_Click(); });
    auto* help = NewSmallButton(picture1_, QStringLiteral("wbButton2"), QStringLiteral("?"), 194);
    auto* hide = NewSmallButton(picture1_, QStringLiteral("wbButton1"), QStringLiteral("X"), 212);
    ConnectCommand(help, &controls::wbButton::Click, this, [] { ShowHelpPage("window-channels list"); });
    ConnectCommand(hide, &controls::wbButton::Click, this, [this] { picture1_->hide(); });

    // The channel list fills the rest, above the video panel when it is shown.
    channelsPane_ = new ChannelsList(ProjectChannelsList(), picture1_);
    channelsPane_->setGeometry(0, 76, 232, 0);
}

void frmMain::Picture1_Resize() {
    if (isMinimized() || !picture1_ || !channelsPane_) return;
    int h;
    QWidget* video = PictureVideoList();
    if (video && !video->isHidden()) {
        video->move(0, picture1_->height() - video->height());
        h = video->y() - channelsPane_->y();
    } else {
        h = picture1_->height() - 76;
    }
    if (h > 8) channelsPane_->resize(232, h);
}

void frmMain::Disable() { setEnabled(false); }

void frmMain::CoolToolBar1_ButtonClicked(std::int32_t Index) {
    if (Index < 0 || Index > 5) return;
    coolToolBar1_->ShowSelectedShape(Index, kNotesBorder, kNotesFill);
    coolToolBar1_->update();
    NotesOctave = Index;
}

void frmMain::CoolToolBar2_ButtonClicked(std::int32_t Index) {
    if (Index < 0 || Index > 5) return;
    coolToolBar2_->ShowSelectedShape(Index, kQChordsBorder, kQChordsFill);
    coolToolBar2_->update();
    QChordsOctave = Index;
}

void frmMain::ClearSoloLabel_Click() { SendForChannelsWith(&ChannelRecord::Solo, Msg_SoloOff); }

void frmMain::ClearMuteLabel_Click() { SendForChannelsWith(&ChannelRecord::Mute, Msg_MuteOff); }

void frmMain::ChannelSoloChanged() { clearSoloLabel_->setVisible(AnyChannelInUseWith(&ChannelRecord::Solo)); }

void frmMain::ChannelMuteChanged() { clearMuteLabel_->setVisible(AnyChannelInUseWith(&ChannelRecord::Mute)); }

// --- The main toolbar and the speed bar ----------------------------------------------------------

void frmMain::CoolToolBar3_ButtonClicked(int Index) {
    if (IsBusy() && !mainbars::ToolbarButtonActsWhileBusy(Index)) return;
    frmRecorder* recorder = songWindows_->Recorder();
    switch (Index) {
        case 0:
        case 1:
        case 2: mnu_File_Click(Index); break;
        case 3: recorder->Button_Rec(); break;
        case 4: recorder->Button_Play(RecordingOptions().ViewPianoLayout); break;
        case 5: recorder->Button_Stop(); break;
        case 6:
        case 7:
        case 8: recorder->wbButton1_Click(static_cast<std::int16_t>(Index - 6)); break;
        case 9: ShowMetronomeDialog(); break;
        case 14: UndoModule::Undo(); break;
        case 15: UndoModule::Redo(); break;
        default: break;
    }
}

void frmMain::CheckSpeedBarValue() {
    if (!coolHBar1_) return;
    // The bar holds the recording speed (the menu items and the hot keys set the
    // bar); the recorder reads it from the run options.
    RecordingOptions().RecSpeedPercent = coolHBar1_->Value();

    const std::int32_t ticked = mainbars::RecSpeedItem(coolHBar1_->Value());
    for (std::size_t i = 0; i < menuRecSpeed_.size(); ++i) {
        if (QAction* item = menuRecSpeed_[i]) item->setChecked(static_cast<std::int32_t>(i) == ticked);
    }
}

// --- What the dispatcher and the runs ask of this window -----------------------------------------

void frmMain::SetMenuCheck(OptionMenuEntry Entry, bool Checked) { SetMenuTick(Entry, Checked); }

void frmMain::SetEditMenuEntry(std::int32_t Index, const std::string& Caption, bool Enabled) {
    SetEditMenuItem(Index, Caption, Enabled);
}

void frmMain::InstallBarsRunWindows() {
    RunWindows& w = RunViews();
    w.CoolToolBar1_ButtonClicked = [this](std::int32_t Index) { CoolToolBar1_ButtonClicked(Index); };
    w.CoolToolBar2_ButtonClicked = [this](std::int32_t Index) { CoolToolBar2_ButtonClicked(Index); };
    w.RecordingInputMono = [this] { return label14_ && label14_->text() == QLatin1String("m"); };
    for (const char* name : {"Picture3", "Picture4"}) {
        if (auto* pane = picture2_->findChild<QWidget*>(QString::fromLatin1(name))) PostHotKeysFrom(pane);
    }
    if (frmRecorder* recorder = songWindows_->Recorder())
        recorder->TimeShown = [this](const std::string& Text) { SetPositionText(Text); };
    Views().Main = this;
}

}  // namespace mvr
