#include "ui/editors/events/frmEventsEditor.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QResizeEvent>
#include <exception>

#include "model/GlobalChannelsManager.h"
#include "base/TextRoutines.h"
#include "transport/RunServices.h"
#include "ui/editors/ReleasedControlWindow.h"
#include "ui/editors/events/EventsEditorCtrl.h"
#include "ui/editors/automation/frmPanVolEditor.h"
#include "ui/program/KeyPreview.h"
#include "ui/program/WindowRoutines.h"
#include "ui/support/SubWindowTitle.h"

namespace mvr {

namespace {

// One step of a handler whose steps each go on whatever the one before did.
template <class F>
void IgnoringErrors(const char* step, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        ConsoleLog(std::string("events editor window, ") + step + ": " + e.what());
    } catch (...) {
        ConsoleLog(std::string("events editor window, ") + step + ": unknown error");
    }
}

// The window's size as it is first made (at the design's font).
constexpr QSize kFirstSize(533, 320);

EventsEditorCtrl* ControlOf(std::int32_t Slot) {
    if (Slot < 0 || Slot >= kUserChannelSlots) return nullptr;
    return dynamic_cast<EventsEditorCtrl*>(ChannelObjects[static_cast<std::size_t>(Slot)].EventsEditor.get());
}

}  // namespace

frmEventsEditor::frmEventsEditor(QWidget* parent) : QMdiSubWindow(parent) {
    setObjectName(QStringLiteral("frmEventsEditor"));
    setWindowTitle(QStringLiteral("Events Editor"));
    client_ = new QWidget;
    client_->setObjectName(QStringLiteral("frmEventsEditorClient"));
    setWidget(client_);
    ctrl_ = new EventsEditorCtrl(client_);
    ctrl_->move(0, 0);
    client_->installEventFilter(this);
    EventsEditorCtrl::Host host;
    host.SetCaption = [this](const std::string& Caption) { setWindowTitle(QString::fromStdString(Caption)); };
    host.Show = [this] {
        showNormal();
        if (QMdiArea* area = mdiArea()) area->setActiveSubWindow(this);
        raise();
        if (ctrl_) ctrl_->setFocus(Qt::OtherFocusReason);
    };
    host.IsVisible = [this] { return !isHidden(); };
    host.ExtChannelEventClicked = [this](double Zoom, std::int32_t VScroll, std::int32_t PosX, std::int32_t ID) {
        EventsEditorCtrl1_ExtChannelEventClicked(Zoom, VScroll, PosX, ID);
    };
    // Released by the channel: the window goes with it.
    host.Released = [this] { CloseWindowOfReleasedControl(this, ctrl_); };
    ctrl_->SetHost(std::move(host));
    // Keys released here become the main window's hot keys.
    new KeyPreview(this);
    resize(kFirstSize);
}

frmEventsEditor::~frmEventsEditor() {
    if (!ctrl_) return;
    // The window goes first (with its frame): the channel keeps no control that
    // is about to go with it.
    ctrl_->SetHost({});
    for (ChannelObjectsEntry& o : ChannelObjects)
        if (o.EventsEditor.get() == static_cast<EventsEditorView*>(ctrl_)) (void)o.EventsEditor.release();
    ctrl_ = nullptr;
}

std::int32_t frmEventsEditor::ChannelID() const { return ctrl_ ? ctrl_->EventsEditorView::ChannelID : 0; }

void frmEventsEditor::showEvent(QShowEvent* event) {
    QMdiSubWindow::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    // Shown at its first size, the window grows as much as its control's top
    // row needs at the font in use, so that no box there lies over another.
    if (!ctrl_ || size() != kFirstSize ||
        (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const int shortfall = ctrl_->TopRowWidth() - client_->width();
    if (shortfall > 0) resize(width() + shortfall, height());
}

void frmEventsEditor::closeEvent(QCloseEvent* event) {
    if (ProgramClosing()) {
        QMdiSubWindow::closeEvent(event);
        return;
    }
    // The user's close only hides the window; the editor keeps its state.
    event->ignore();
    hide();
}

bool frmEventsEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) Form_Resize();
    return QMdiSubWindow::eventFilter(watched, event);
}

void frmEventsEditor::Form_Resize() {
    if (!ctrl_) return;
    // Below 100 pixels wide or 80 high the control keeps its last size.
    const QSize client = client_->size();
    QSize size = ctrl_->size();
    if (client.width() > 100) size.setWidth(client.width());
    if (client.height() > 80) size.setHeight(client.height());
    ctrl_->resize(size);
}

void frmEventsEditor::EventsEditorCtrl1_ExtChannelEventClicked(double pCurZoom, std::int32_t pVScrollValue,
                                                               std::int32_t pCurPosX, std::int32_t pChannelID) {
    std::int32_t slot = -1;
    for (int i = 0; i < kUserChannelSlots && slot < 0; ++i)
        if (ChannelSlotInUse(i) && ChannelTable[static_cast<std::size_t>(i)].ChannelID == pChannelID) slot = i;
    if (slot < 0) return;
    EventsEditorCtrl* other = ControlOf(slot);
    if (!other) return;
    auto* window = qobject_cast<frmEventsEditor*>(EditorFrameOf(other));
    // This window's state as the user left it: showing the other one may change it.
    const Qt::WindowStates state = windowState();
    const QRect place = geometry();
    IgnoringErrors("show", [&] { other->ShowEditor(); });
    other->SkipResizeRedraw = true;
    IgnoringErrors("window state", [&] {
        if (!window) return;
        if (state & Qt::WindowMinimized) {
            window->showMinimized();
        } else if (state & Qt::WindowMaximized) {
            window->showMaximized();
        } else {
            window->showNormal();
            window->setGeometry(place);
        }
    });
    IgnoringErrors("focus", [&] {
        if (window && window->mdiArea()) window->mdiArea()->setActiveSubWindow(window);
        other->setFocus(Qt::OtherFocusReason);
    });
    IgnoringErrors("view", [&] {
        other->CView_ShowEvEditor(pCurZoom, pCurPosX, pVScrollValue);
        other->ItemsChanged();
    });
    other->SkipResizeRedraw = false;
}

// --- The factory and the run hook ------------------------------------------------------------

std::unique_ptr<EventsEditorView> EditorWindowsFactory::CreateEventsEditor(bool Hidden) {
    auto* form = new frmEventsEditor;
    {
        TitleGivenLast title(form);
        if (frame_) frame_->addSubWindow(form);
        if (Hidden) form->hide();
    }
    if (!Hidden) form->show();
    return std::unique_ptr<EventsEditorView>(form->EventsEditorCtrl1());
}

namespace {
AudioEditorMaker gAudioEditorMaker = nullptr;
}

void InstallAudioEditorMaker(AudioEditorMaker Maker) { gAudioEditorMaker = Maker; }

std::unique_ptr<AudioEditorView> EditorWindowsFactory::CreateAudioEditor(bool Hidden) {
    if (!gAudioEditorMaker) return nullptr;
    return gAudioEditorMaker(frame_, Hidden);
}

std::unique_ptr<PanVolEditorView> EditorWindowsFactory::CreatePanVolEditor() { return CreatePanVolEditorWindow(frame_); }

namespace {
std::unique_ptr<EditorWindowsFactory> gFactory;
}

void InstallEditorWindows(QMdiArea* Frame) {
    RemoveEditorWindows();
    gFactory = std::make_unique<EditorWindowsFactory>(Frame);
    Views().Factory = gFactory.get();
    RunViews().EventsEditorOf = [](std::int32_t Slot) -> RunEditorView* {
        if (Slot < 0 || Slot >= kUserChannelSlots) return nullptr;
        return dynamic_cast<RunEditorView*>(ChannelObjects[static_cast<std::size_t>(Slot)].EventsEditor.get());
    };
}

void RemoveEditorWindows() {
    if (gFactory && Views().Factory == gFactory.get()) Views().Factory = nullptr;
    if (gFactory) RunViews().EventsEditorOf = nullptr;
    gFactory.reset();
}

QWidget* EditorFrameOf(QWidget* Editor) {
    for (QWidget* w = Editor; w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) return sub;
    return Editor ? Editor->window() : nullptr;
}

}  // namespace mvr
