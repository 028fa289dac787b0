/*
 * Creates the transport, recording level, marks and tempo windows, places and toggles them, and
 * opens the project dialogs. The constructor makes all four windows, and Qt parents own them while
 * this class keeps only QPointers. At start-up ShowAtStartUp calls ArrangeToolWindows at once, or
 * leaves it to a one-shot resize watcher while the frame has no layout yet. The Marks menu runs
 * through mnuMarks_Click to PickMark, which returns with its list still open; the choice is acted
 * on later, in the handler of the list's Closed signal.
 */
#include "ui/main/frmMainSongWindows.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <functional>
#include <vector>

#include "model/GlobalChannelsManager.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "program/HotKeyRunner.h"
#include "program/ListPickerLogic.h"
#include "ui/program/frmList.h"
#include "ui/program/WindowRoutines.h"
#include "ui/project/frmNewFile.h"
#include "ui/project/frmProperties.h"
#include "ui/project/frmSaveAsTemplate.h"
#include "ui/project/frmSetPitch.h"
#include "ui/project/frmSetSpeed.h"
#include "transport/RecorderClass.h"
#include "transport/TransportCommands.h"
#include "ui/transport/frmMarks.h"
#include "ui/transport/frmRecVUMeter.h"
#include "ui/transport/frmRecorder.h"
#include "ui/transport/frmTempo.h"
#include "ui/keyboard/frmKeyboardSetup.h"
#include "ui/channels/frmChannelProperties.h"
#include "ui/main/frmMain.h"
#include "ui/program/CommandGuard.h"
#include "ui/support/SubWindowTitle.h"

namespace mvr {
namespace {

// Gaps of the tool windows' placing, in pixels.
constexpr int kSideGap = 10;    // from the frame's right edge
constexpr int kBottomGap = 6;   // from its bottom edge
constexpr int kStackGap = 3;    // between stacked windows

// Dialog needs a constructor taking a frmMain pointer and a ShowModeless method. The pointer is
// not kept, so each call makes a new dialog.
template <typename Dialog>
void ShowDialog(frmMain& main) {
    auto* dialog = new Dialog(&main);
    dialog->ShowModeless();
}

// Runs its action once, at the first resize that gives the watched widget a
// size: the frame's client area is laid out only when the main window shows.
class OnFirstLayout final : public QObject {
public:
    // Being a child of the watched widget, the watcher is destroyed with it if no usable resize
    // ever comes.
    OnFirstLayout(QWidget* watched, std::function<void()> action) : QObject(watched), action_(std::move(action)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Resize && !w->size().isEmpty() && action_) {
            // The action is moved out and the filter removed before it runs, so a resize the
            // action causes cannot start it again. deleteLater is used because this object's own
            // eventFilter is still executing.
            const std::function<void()> action = std::move(action_);
            action_ = nullptr;
            w->removeEventFilter(this);
            deleteLater();
            action();
        }
        // Returning false lets the widget still handle its resize.
        return false;
    }

private:
    std::function<void()> action_;
};

// A window already gone arrives here as null from its QPointer and is ignored.
void ToggleVisible(QWidget* w) {
    if (!w) return;
    w->setVisible(!w->isVisible());
    if (w->isVisible()) w->raise();
}

}  // namespace

SongWindows::SongWindows(frmMain& main) : main_(main) {
    recorder_ = new frmRecorder(&main);
    level_ = new frmRecVUMeter(&main);
    marks_ = new frmMarks;
    // Both title objects live to the end of the constructor, so their destructors run after the
    // windows have been added and hidden.
    TitleGivenLast marksTitle(marks_);
    main.MdiArea()->addSubWindow(marks_);
    tempo_ = new frmTempo;
    TitleGivenLast tempoTitle(tempo_);
    main.MdiArea()->addSubWindow(tempo_);
    marks_->hide();
    tempo_->hide();
}

// Deletes no window: the QPointers own nothing, and the getters below return null once a window
// has been destroyed.
SongWindows::~SongWindows() = default;

frmRecorder* SongWindows::Recorder() const { return recorder_; }
frmRecVUMeter* SongWindows::LevelWindow() const { return level_; }
frmMarks* SongWindows::Marks() const { return marks_; }
frmTempo* SongWindows::Tempo() const { return tempo_; }

void SongWindows::mnuMarks_Click(int Index) {
    switch (Index) {
        case 0: PickMark(false); break;
        case 1: Marks_SelectNone(); break;
        case 3: Marks_SetStartAtPlayPos(); break;
        case 4: Marks_SetEndAtPlayPos(); break;
        case 6: PickMark(true); break;
        // Indexes 2, 5 and any other value do nothing.
        default: break;
    }
}

frmList* SongWindows::PickMark(bool Save) {
    // The marks in use, in table order; each row remembers its mark's slot.
    std::vector<std::int32_t> markSlots;
    auto* list = new frmList(&main_);
    for (std::int32_t j = 0; j < kMarksSlots; ++j) {
        const MarkRecord& m = MarksTable[static_cast<std::size_t>(j)];
        // -1 marks a slot as taken. With slots 0, 3 and 7 in use, markSlots is {0, 3, 7} and list
        // row 1 stands for slot 3.
        if (m.InUse != -1) continue;
        markSlots.push_back(j);
        list->List1()->addItem(QString::fromStdString(text::TrimBlanks(m.Name)));
    }
    list->ErrorMsg = "You need to select a mark";
    list->AllowNew = Save;
    list->setWindowTitle(Save ? QStringLiteral("Add/save mark") : QStringLiteral("Select mark"));
    list->setWindowModality(Qt::ApplicationModal);
    // markSlots is captured by value because the handler runs after PickMark has returned and its
    // local vector is gone.
    ConnectCommand(list, &frmList::Closed, &main_, [this, markSlots, Save](int SelI, const QString& Text) {
        main_.Enable_And_SetFocus();
        if (SelI == kListPickCancelled) return;
        // When saving, -1 means a typed name rather than a row. When selecting, -1 falls through
        // to the range check below and is dropped.
        if (Save && SelI == -1) {
            AddMarkAtRecordingArea(Text.toStdString());
            return;
        }
        if (SelI < 0 || SelI >= static_cast<int>(markSlots.size())) return;
        const std::int32_t slot = markSlots[static_cast<std::size_t>(SelI)];
        if (Save)
            SaveRecordingAreaToMark(slot);
        else
            Marks_SelectMark(slot);
    });
    list->show();
    list->Text1()->setFocus();
    return list;
}

void SongWindows::ArrangeToolWindows() {
    QMdiArea* mdi = main_.MdiArea();
    const QSize area = mdi->viewport()->size();
    // Sizing comes first because the positions below are computed from both windows' widths and
    // heights.
    marks_->SizeToDesign();
    tempo_->SizeToDesign();
    // The channel properties in the bottom-left corner; the keyboard window in
    // the bottom-right corner, beside it, the marks and tempo windows above it.
    ArrangeChannelPropertiesWindow(mdi);
    // For an area 700 high, a keyboard top of 500 and a marks window 200 high, marksTop is 500 -
    // 200 - 3 = 297; a tempo window 100 high then goes to 194. A keyboard top of 700 would be cut
    // to 694.
    const int keyboardTop = std::min(ArrangeKeyboardSetupWindow(mdi), area.height() - kBottomGap);
    // The clamp to 0 keeps the top edge inside a small frame, at the price of overlapping windows.
    const int marksTop = std::max(0, keyboardTop - marks_->height() - kStackGap);
    marks_->move(std::max(0, area.width() - marks_->width() - kSideGap), marksTop);
    tempo_->move(std::max(0, area.width() - tempo_->width() - kSideGap),
                 std::max(0, marksTop - tempo_->height() - kStackGap));
}

void SongWindows::ShowAtStartUp() {
    QWidget* client = main_.MdiArea()->viewport();
    // The panel is shown first: the keyboard window is placed beside it.
    if (auto* panel = main_.MdiArea()->findChild<frmChannelProperties*>()) panel->show();
    // Before the main window shows, the viewport is not visible and its size cannot be relied on
    // for placing.
    if (client->isVisible())
        ArrangeToolWindows();
    else
        new OnFirstLayout(client, [this] { ArrangeToolWindows(); });
    if (frmKeyboardSetup* keyboard = main_.MdiArea()->findChild<frmKeyboardSetup*>()) keyboard->Frame()->show();
    marks_->show();
    tempo_->hide();
    recorder_->hide();
}

void SongWindows::SetPlaybackControlsEnabled(bool Enabled) {
    if (recorder_) recorder_->SetRunControlsEnabled(Enabled);
}

void SongWindows::FileNew() {
    // Checked before the save question, so a refused command asks nothing about changes.
    if (PracticeRecorderRecording()) {
        ui::MsgBox("You need to close the Practice window to create a new file", ui::Buttons::OK, ui::Icon::Warning);
        return;
    }
    // An answer of 2 abandons the command; any other result goes on to the dialog.
    if (main_.AskSaveChanges() == 2) return;
    ShowDialog<frmNewFile>(main_);
}

void SongWindows::ShowSaveAsTemplate() { ShowDialog<frmSaveAsTemplate>(main_); }
void SongWindows::ShowSetPitch() { ShowDialog<frmSetPitch>(main_); }
void SongWindows::ShowSetSpeed() { ShowDialog<frmSetSpeed>(main_); }
void SongWindows::ShowProperties() { ShowDialog<frmProperties>(main_); }

void SongWindows::ToggleMarks() { ToggleVisible(marks_); }
void SongWindows::ToggleTempo() { ToggleVisible(tempo_); }
void SongWindows::ToggleRecorder() { ToggleVisible(recorder_); }

}  // namespace mvr
