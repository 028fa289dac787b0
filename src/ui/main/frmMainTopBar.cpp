// The main window's top bar Picture2: the main toolbar, the recording-option
// toggles, the position and length, the recording input, the amplification,
// the tempo box and its buttons, the song key, the recording-speed and master
// volume bars, the CPU read-out and the Music Creator button. It is also the
// keyboard pane: the key releases it sees run the hot keys.

#include <QApplication>
#include <QCursor>
#include <QDockWidget>
#include <QKeyEvent>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "audio/AudioRecorder.h"
#include "base/NoteNames.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "output/midiapi.h"
#include "platform/audio/AudioEngine.h"
#include "program/MainBarsLogic.h"
#include "program/MsgManager.h"
#include "transport/RunServices.h"
#include "transport/SongListsLogic.h"
#include "ui/controls/CoolHBar.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/controls/DrawnLogic.h"
#include "ui/controls/wbButton.h"
#include "ui/support/frmContainer.h"
#include "ui/main/frmMain.h"
#include "ui/musiccreator/frmMusicCreator.h"
#include "ui/support/MainBarPictures.h"
#include "ui/main/MainPaneEvents.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/ElidingComboBox.h"
#include "ui/program/TypedBoxes.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {

namespace {

// The main toolbar's buttons: index, x and tooltip (all 22 x 22 at y 1).
struct ToolbarButton {
    int Index;
    int X;
    const char* Tip;
};
constexpr ToolbarButton kMainToolbar[] = {
    {0, 2, "New file"},   {1, 26, "Open"},      {2, 50, "Save"},     {3, 94, "Rec"},
    {4, 118, "Play"},     {5, 142, "Stop"},     {6, 174, "Rewind"},  {7, 198, "Back"},
    {8, 222, "Foward"},   {9, 262, "Set up Project speed"},          {14, 300, "Undo last action"},
    {15, 325, "Redo"},
};

constexpr const char* kRecordOptionTips[4] = {
    "Enable/Disable metronome (rec. only)", "Overwrite midi channels data (on rec.)",
    "View piano layout on playback (used with the selected channel)", "Scroll events editor (on playback)"};

constexpr const char* kPositionTip = "Bar-Beats / Minutes-Seconds";

// The mono/stereo label's back colours: at the start and as "s"; as "m" again.
const QColor kFirstLookBack(208, 210, 223);
const QColor kMonoAgainBack(177, 183, 220);

void SetBackColour(QWidget* w, const QColor& c) {
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

// The bars' labels: the small type the bar's places were laid out for.
QFont BarFont(const QWidget* w) {
    QFont f = w->font();
    f.setPixelSize(11);
    return f;
}

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& text, int x, int y, int w = -1, int h = 16) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFont(BarFont(l));
    if (w < 0) w = l->fontMetrics().horizontalAdvance(text) + 4;
    l->setGeometry(x, y, w, h);
    return l;
}

// A caption of the bar before the box it names (its list, display or field)
// stands a few pixels clear of both: as wide as its text, it ends kCaptionGap
// pixels before the box, but starts no further left than kCaptionLead pixels
// after After, the right edge of the control before it. Where a font wider
// than the design's leaves it too little room, the box gives way and starts
// kCaptionGap pixels after the caption, keeping its width, or with KeepRight
// its right end.
constexpr int kCaptionGap = 3;
constexpr int kCaptionLead = 2;
void PlaceCaption(QLabel* Caption, QWidget* Box, int After, bool KeepRight = false) {
    Caption->resize(WidthForText(Caption, Caption->text()), Caption->height());
    Caption->move(std::max(After + kCaptionLead, Box->x() - kCaptionGap - Caption->width()), Caption->y());
    const int boxLeft = Caption->x() + Caption->width() + kCaptionGap;
    if (boxLeft <= Box->x()) return;
    const int right = KeepRight ? Box->x() + Box->width() : boxLeft + Box->width();
    Box->setGeometry(boxLeft, Box->y(), right - boxLeft, Box->height());
}

controls::CoolToolBar* NewToolBar(QWidget* parent, const QString& name, const QRect& place) {
    auto* bar = new controls::CoolToolBar(parent);
    bar->setObjectName(name);
    bar->InitProperties();
    bar->SetEnabled(true);
    bar->setGeometry(place);
    return bar;
}

controls::CoolHBar* NewBar(QWidget* parent, const QString& name, const QRect& place, std::int32_t value) {
    auto* bar = new controls::CoolHBar(parent);
    bar->setObjectName(name);
    bar->InitProperties();
    bar->SetMaxValue(100);
    bar->SetValue(value);
    bar->setGeometry(place);
    return bar;
}

// The tempo box and the two combo boxes: a key released there runs no hot key
// (the hot-key timer stops, and the release goes no further to the pane);
// in the tempo box Enter sets the tempo, and so does leaving the box.
class TypingKeys final : public QObject {
public:
    TypingKeys(QWidget* box, std::function<void()> enter) : QObject(box), enter_(std::move(enter)) {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyRelease:
                StopHotKeyTimer();
                return true;
            case QEvent::KeyPress: {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (enter_ && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
                    RunGuarded(QStringLiteral("Text1"), enter_);
                    return true;
                }
                break;
            }
            case QEvent::FocusOut:
                if (enter_) RunGuarded(QStringLiteral("Text1"), enter_);
                break;
            default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> enter_;
};

}  // namespace

void frmMain::CreateTopBar() {
    auto* dock = new QDockWidget(QStringLiteral("Top bar"), this);
    dock->setObjectName(QStringLiteral("TopBarDock"));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setTitleBarWidget(new QWidget(dock));
    picture2_ = new QWidget(dock);
    picture2_->setObjectName(QStringLiteral("Picture2"));
    picture2_->setFixedHeight(55);
    picture2_->setMinimumWidth(824);
    picture2_->setFocusPolicy(Qt::StrongFocus);
    dock->setWidget(picture2_);
    setCorner(Qt::TopLeftCorner, Qt::TopDockWidgetArea);
    setCorner(Qt::TopRightCorner, Qt::TopDockWidgetArea);
    addDockWidget(Qt::TopDockWidgetArea, dock);
    QWidget* p = picture2_;

    // The main toolbar.
    coolToolBar3_ = NewToolBar(p, QStringLiteral("CoolToolBar3"), QRect(0, 2, 351, 26));
    for (const ToolbarButton& b : kMainToolbar) {
        coolToolBar3_->AddButton(b.Index, b.X, 1, 22, 22, b.Tip, 0);
        coolToolBar3_->SetzImg(b.Index, MainToolbarPicture(b.Index));
    }
    ConnectCommand(coolToolBar3_, &controls::CoolToolBar::ButtonClicked, this,
                   [this](std::int32_t Index) { CoolToolBar3_ButtonClicked(Index); });

    // The recording-option toggles; their pictures come from the host form as
    // the window loads, and follow the options from then on.
    coolToolBar6_ = NewToolBar(p, QStringLiteral("CoolToolBar6"), QRect(360, 2, 100, 26));
    for (int i = 0; i < 4; ++i) coolToolBar6_->AddButton(i, 2 + 24 * i, 1, 22, 22, kRecordOptionTips[i], 0);
    ConnectCommand(coolToolBar6_, &controls::CoolToolBar::ButtonClicked, this,
                   [this](std::int32_t Index) { CoolToolBar6_ButtonClicked(Index); });

    // Position and length.
    QLabel* posCaption = NewLabel(p, QStringLiteral("LabelPos"), QStringLiteral("Pos:"), 462, 8);
    QLabel* lengthCaption = NewLabel(p, QStringLiteral("LabelLength"), QStringLiteral("Length:"), 604, 8);
    const auto display = [p](const QString& picture, const QString& label, int x) {
        auto* frame = new QWidget(p);
        frame->setObjectName(picture);
        frame->setGeometry(x, 5, 113, 21);
        frame->setFocusPolicy(Qt::ClickFocus);
        SetBackColour(frame, QColor(0, 0, 0));
        auto* text = new QLabel(QStringLiteral("0 : 0 : 0"), frame);
        text->setObjectName(label);
        text->setGeometry(0, 0, 113, 21);
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color: rgb(128, 255, 128);"));
        text->setToolTip(QString::fromLatin1(kPositionTip));
        return text;
    };
    label4_ = display(QStringLiteral("Picture3"), QStringLiteral("Label4"), 488);
    label5_ = display(QStringLiteral("Picture4"), QStringLiteral("Label5"), 644);
    PlaceCaption(posCaption, label4_->parentWidget(), coolToolBar6_->geometry().right());
    PlaceCaption(lengthCaption, label5_->parentWidget(), label4_->parentWidget()->geometry().right());

    // The Music Creator button: it minimises the window in front, else brings it.
    command2_ = new controls::wbButton(p);
    command2_->setObjectName(QStringLiteral("Command2"));
    command2_->InitProperties();
    command2_->SetCaption(QString());
    command2_->SetBackColor(controls::kSysButtonFace);
    command2_->SetPicture(MusicCreatorButtonPicture());
    command2_->SetCenterImage(true);
    command2_->SetToolTipTextLabel(QStringLiteral("Music creator"));
    command2_->setGeometry(764, 4, 53, 49);
    ConnectCommand(command2_, &controls::wbButton::Click, this, [this] { Command2_Click(); });

    labelCPU_ = NewLabel(p, QStringLiteral("LabelCPU"), QStringLiteral("CPU Usage: 1%"), 824, 40, 100, 14);

    // The developer's "Test" button, shown by the start-up in debug mode.
    auto* test = new QPushButton(QStringLiteral("Test"), p);
    test->setObjectName(QStringLiteral("Command1"));
    test->setGeometry(824, 6, 57, 22);
    test->hide();
    command1_ = test;

    // The recording device and its input (filled at start-up).
    QLabel* audioInput = NewLabel(p, QStringLiteral("LabelAudioInput"), QStringLiteral("Audio input:"), 2, 35, 62);
    combo1_ = new ElidingComboBox(p);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->setGeometry(64, 32, 137, 21);
    // A font wider than the design's keeps the whole caption: the list then
    // starts after it and keeps its right end.
    PlaceCaption(audioInput, combo1_, 0, true);
    combo2_ = new ElidingComboBox(p);
    combo2_->setObjectName(QStringLiteral("Combo2"));
    combo2_->setGeometry(204, 32, 69, 21);
    new TypingKeys(combo1_, nullptr);
    new TypingKeys(combo2_, nullptr);

    // Mono or stereo recording.
    label14_ = NewLabel(p, QStringLiteral("Label14"), QStringLiteral("m"), 276, 32, 17, 19);
    label14_->setAlignment(Qt::AlignCenter);
    label14_->setToolTip(QStringLiteral("Mono (click to change)"));
    SetBackColour(label14_, kFirstLookBack);
    OnLabelClick(label14_, [this] { Label14_Click(); });

    // The recording amplification.
    label15_ = NewLabel(p, QStringLiteral("Label15"), QStringLiteral("Vol: 1.0"), 296, 28, 60, 12);
    coolHBar3_ = NewBar(p, QStringLiteral("CoolHBar3"), QRect(296, 40, 44, 11), 50);
    coolHBar3_->RaiseOnMouseMove = true;
    coolHBar3_->setToolTip(QStringLiteral("Volume amplification"));
    ConnectCommand(coolHBar3_, &controls::CoolHBar::Changed, this,
                   [this](std::int32_t v) { CoolHBar3_Changed(v); });
    ConnectCommand(coolHBar3_, &controls::CoolHBar::ChangedMouseUp, this,
                   [this](std::int32_t v) { CoolHBar3_Changed(v); });

    // The tempo.
    QLabel* tempoCaption = NewLabel(p, QStringLiteral("LabelTempo"), QStringLiteral("Tempo:"), 350, 35);
    text1_ = new QLineEdit(QString::number(SongBPM), p);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setGeometry(388, 33, 33, 19);
    PlaceCaption(tempoCaption, text1_, coolHBar3_->geometry().right());
    text1_->setAlignment(Qt::AlignCenter);
    text1_->setToolTip(QStringLiteral("This sets the speed of the song, a higher value means a faster beat"));
    new TypingKeys(text1_, [this] { Text1_Commit(); });
    TakeDigitsOnly(text1_);
    // "+" and "-": the Music Creator's tempo steps, only while the bar is enabled.
    coolToolBar4_ = NewToolBar(p, QStringLiteral("CoolToolBar4"), QRect(420, 32, 39, 22));
    coolToolBar4_->AddButton(0, 2, 2, 16, 16, "+", 1);
    coolToolBar4_->AddButton(1, 20, 2, 16, 16, "-", 1);
    ConnectCommand(coolToolBar4_, &controls::CoolToolBar::ButtonClicked, this, [this](std::int32_t Index) {
        if (!coolToolBar4_->Enabled()) return;
        if (auto* mc = dynamic_cast<frmMusicCreator*>(Views().MusicCreator)) mc->Command4_Click(Index);
    });

    // The song key, and its menu's "Set" (the Music Creator's, off until it exists).
    // The button is two pixels wider than the design's 14, the least that keeps
    // the drawn word a pixel clear of the outline on each side.
    QLabel* keyCaption = NewLabel(p, QStringLiteral("LabelKey"), QStringLiteral("Key:"), 463, 35);
    label13_ = NewLabel(p, QStringLiteral("Label13"), QStringLiteral("C Major"), 488, 35, 52);
    PlaceCaption(keyCaption, label13_, coolToolBar4_->geometry().right());
    coolToolBar5_ = NewToolBar(p, QStringLiteral("CoolToolBar5"), QRect(540, 32, 21, 21));
    coolToolBar5_->AddButton(0, 2, 1, 16, 18, "Set", 0);
    coolToolBar5_->SetzImg(0, SetButtonPicture());
    ConnectCommand(coolToolBar5_, &controls::CoolToolBar::ButtonClicked, this,
                   [this](std::int32_t Index) { CoolToolBar5_ButtonClicked(Index); });

    // The recording speed: the bar is the recorder's speed.
    label2_ = NewLabel(p, QStringLiteral("Label2"), QStringLiteral("Rec Speed:"), 570, 27, 76, 13);
    coolHBar1_ = NewBar(p, QStringLiteral("CoolHBar1"), QRect(570, 40, 70, 13), RecordingOptions().RecSpeedPercent);
    coolHBar1_->setToolTip(QStringLiteral("Change this value to have more precision when recording"));
    ConnectCommand(coolHBar1_, &controls::CoolHBar::ChangedMouseUp, this,
                   [this](std::int32_t v) { CoolHBar1_ChangedMouseUp(v); });

    // The master volume.
    NewLabel(p, QStringLiteral("LabelMasterVolume"), QStringLiteral("Master volume:"), 646, 27, 100, 13);
    coolHBar2_ = NewBar(p, QStringLiteral("CoolHBar2"), QRect(646, 40, 70, 13), 100);
    coolHBar2_->RaiseOnMouseMove = true;
    ConnectCommand(coolHBar2_, &controls::CoolHBar::Changed, this, [this](std::int32_t v) { CoolHBar2_Changed(v); });
    ConnectCommand(coolHBar2_, &controls::CoolHBar::ChangedMouseUp, this,
                   [this](std::int32_t v) { CoolHBar2_Changed(v); });

    // The two status timers.
    tmrCpuUsage_.setInterval(1000);
    tmrCheckFocus_.setInterval(1000);
    ConnectCommand(&tmrCpuUsage_, &QTimer::timeout, this, [this] { Tmr_CpuUsage_Timer(); });
    ConnectCommand(&tmrCheckFocus_, &QTimer::timeout, this, [this] { Tmr_CheckFocus_Timer(); });
    tmrCpuUsage_.start();
    tmrCheckFocus_.start();
}

// --- The handlers -----------------------------------------------------------------------------

void frmMain::CoolToolBar6_ButtonClicked(int Index) {
    const std::int32_t code = mainbars::RecordOptionMessage(Index);
    if (code == 0) return;
    // The transport box's value: 1 ticked, 0 clear.
    const RecordingOptionState& o = RecordingOptions();
    const bool ticked[4] = {o.UseMetronome, o.OverwriteData, o.ViewPianoLayout, o.ScrollEventsEditor};
    const std::int16_t value = mainbars::RecordOptionValue(ticked[Index] ? 1 : 0);
    SendMsg(code, value != 0);
}

void frmMain::Text1_Commit() {
    // An empty box or a tempo out of range is refused: the box shows the song's again.
    const std::optional<std::int32_t> tempo = TempoFromText(text1_->text().toStdString());
    text1_->setText(QString::number(tempo.value_or(SongBPM)));
    if (tempo && *tempo != SongBPM) SendMsg(Msg_SetTempo, *tempo);
}

void frmMain::CoolHBar1_ChangedMouseUp(std::int32_t NewValue) {
    const std::int32_t value = mainbars::RecSpeedAfterRelease(NewValue);
    if (value != NewValue) coolHBar1_->SetValue(value);
    CheckSpeedBarValue();
}

void frmMain::CoolHBar2_Changed(std::int32_t NewValue) { SetMasterVolume(MasterVolumeFromBar(NewValue)); }

void frmMain::CoolHBar3_Changed(std::int32_t NewValue) {
    const double gain = mainbars::AmplificationGain(NewValue);
    label15_->setText(QString::fromStdString(mainbars::AmplificationLabel(gain)));
    AudioInputGain = gain;
}

void frmMain::Label14_Click() {
    const bool mono = label14_->text() == QLatin1String("m");
    label14_->setText(mono ? QStringLiteral("s") : QStringLiteral("m"));
    SetBackColour(label14_, mono ? kFirstLookBack : kMonoAgainBack);
    label14_->setToolTip(mono ? QStringLiteral("Stereo (click to change)") : QStringLiteral("Mono (click to change)"));
}

void frmMain::Tmr_CpuUsage_Timer() {
    if (DirectXOutputActive != 0)
        labelCPU_->setText(QStringLiteral("CPU Usage: %1 %").arg(static_cast<int>(std::trunc(audio::CpuLoad()))));
    else
        labelCPU_->clear();
}

void frmMain::Tmr_CheckFocus_Timer() {
    // Only this program's windows can be read: the active one's title.
    QWidget* active = QApplication::activeWindow();
    const bool front = active && active->windowTitle() == QLatin1String("Music Creator");
    const std::int32_t wanted = front ? 8438015 : controls::kSysButtonFace;
    if (command2_->BackColor() != wanted) command2_->SetBackColor(wanted);
}

void frmMain::Command2_Click() {
    MusicCreatorView* mc = Views().MusicCreator;
    if (!mc) return;
    auto* window = dynamic_cast<QWidget*>(mc);
    if (command2_->BackColor() != controls::kSysButtonFace) {
        if (window) window->showMinimized();
        activateWindow();
        if (keyboardPane_) keyboardPane_->setFocus(Qt::OtherFocusReason);
        return;
    }
    mc->ShowNormalAndFocus();
}

void frmMain::SetTopBarRunEnabled(bool Enabled) {
    combo1_->setEnabled(Enabled);
    combo2_->setEnabled(Enabled);
    text1_->setEnabled(Enabled);
    // The tempo buttons keep their look: their handler reads the flag.
    coolToolBar4_->SetEnabled(Enabled);
}

// --- What the dispatcher shows here ---------------------------------------------------------

void frmMain::SetSpeedLabel(const std::string& Text) { label2_->setText(QString::fromStdString(Text)); }

void frmMain::SetLengthText(const std::string& Text) { label5_->setText(QString::fromStdString(Text)); }

void frmMain::SetPositionText(const std::string& Text) { label4_->setText(QString::fromStdString(Text)); }

void frmMain::SetTempoText(const std::string& Text) { text1_->setText(QString::fromStdString(Text)); }

void frmMain::SetSongKeyText(const std::string& Text) { label13_->setText(QString::fromStdString(Text)); }

void frmMain::SongKeyChosen(std::int32_t Key, std::int32_t Mode) {
    if (auto* mc = dynamic_cast<frmMusicCreator*>(Views().MusicCreator)) mc->UpdateSongKey(Key, Mode);
}

void frmMain::CoolToolBar5_ButtonClicked(int) {
    // The key popup of the hidden menu form: the notation's names, the song key ticked.
    frmContainer& host = frmContainer::Instance();
    host.SetSelectKeyCaptions(NoteNameTable[CurrentNotation()]);
    for (int i = 0; i < 12; ++i)
        for (const bool minor : {false, true})
            if (QAction* a = host.Item(QStringLiteral("%1_%2").arg(minor ? QLatin1String("mnuSelectKeyMinor")
                                                                        : QLatin1String("mnuSelectKeyMajor")).arg(i))) {
                a->setCheckable(true);
                a->setChecked(i == MCSong.KeyNote && minor == (MCSong.KeyMode != 0));
                a->setVisible(true);
            }
    Shared_mnuEventClick_ClickedI = -1;
    host.Popup(frmContainer::SharedMenu::SelectKeyTop, QCursor::pos(), [this] {
        const std::int32_t v = Shared_mnuEventClick_ClickedI;
        if (v >= 200) SongKeyChosen(v - 200, 1);
        else if (v >= 100) SongKeyChosen(v - 100, 0);
    });
}

void frmMain::SetOptionPicture(std::int32_t Index, bool On) {
    if (Index < 0 || Index > 3) return;
    const frmContainer& host = frmContainer::Instance();
    coolToolBar6_->SetzImg(Index, On ? host.Image2(Index) : host.Image1(Index));
    coolToolBar6_->update();
}

void frmMain::SetToolbarButtonCaption(std::int32_t Index, const std::string& Caption) {
    if (!coolToolBar3_->ButtonIsUsed(Index)) return;
    std::int32_t x, y, w, h, special;
    std::string old;
    coolToolBar3_->GetButtonData(Index, x, y, w, h, old, special);
    coolToolBar3_->AddButton(Index, x, y, w, h, Caption, special);
}

}  // namespace mvr
