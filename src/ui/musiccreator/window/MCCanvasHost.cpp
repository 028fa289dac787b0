/*
 * Puts the song's visible events on the canvas as part boxes and routes the canvas's mouse, hover
 * and tool tips to them. View_UpdateEvents rebuilds the list, with one proxy per visible event in
 * EventBoxes; the boxes themselves lie in pools that are kept between rebuilds. Mouse events come
 * in through eventFilter, are offered to the proxies in order, and come back as box events, which
 * BindCanvasBox passes on under the proxy's index. Separate worker boxes, one per style, process
 * data blocks without a proxy. EventBoxesLast bounds the loops over the proxies and is -1 after a
 * reset.
 */
#include "ui/musiccreator/window/MCCanvasHost.h"

#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "musiccreator/engine/MCEngineServices.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "musiccreator/engine/MCArranger.h"
#include "musiccreator/engine/PatternFiles.h"
#include "program/MsgManager.h"
#include "ui/controls/ControlSupport.h"
#include "ui/program/CommandGuard.h"
#include "ui/support/MCPartBox.h"

namespace mvr {

namespace {

// The box arrays and the workers by style, as the window names them.
constexpr std::array<const char*, kMCBoxKinds> kBoxArrays = {"mcCtrlDrums1", "mcCtrlGuitar1", "mcCtrlGuitarDist1",
                                                              "mcCtrlBass1", "mcCtrlPiano1"};
constexpr std::array<const char*, kMCBoxKinds> kWorkers = {"mcCtrlDrumsV21", "mcCtrlGuitarCleanV21", "mcCtrlGuitarDistV21",
                                                            "mcCtrlBassV21", "mcCtrlPianoV21"};
constexpr std::size_t kProxyListStep = 50;
constexpr std::size_t kNewSongProxySlots = 501;

// Copies as many entries as the block holds from the start of the event's data, so CtrlData must
// be at least that long.
MCCtrlBlock BlockOf(const MCData& e) {
    MCCtrlBlock b{};
    std::copy_n(e.CtrlData.begin(), b.size(), b.begin());
    return b;
}

}  // namespace

MCCanvasHost::MCCanvasHost(QWidget* Picture4, std::function<MCTimeScale()> TimeScale, VGetTickCount::MsSource PreviewMs,
                           QWidget* TmpCtrlsContainer, QTimer* PlayTimer)
    : Preview(std::move(PreviewMs)), picture4_(Picture4), timeScale_(std::move(TimeScale)), playTimer_(PlayTimer) {
    setObjectName(QStringLiteral("MCCanvasHost"));
    // Without a timer from the caller the host owns one. Either way it is set to 10 ms and
    // stopped, and from then on follows Preview through TimerEnabledChanged.
    if (playTimer_ == nullptr) {
        ownTimer_ = std::make_unique<QTimer>();
        ownTimer_->setObjectName(QStringLiteral("PlayTimer"));
        playTimer_ = ownTimer_.get();
    }
    playTimer_->setInterval(10);
    playTimer_->stop();
    ConnectCommand(playTimer_, &QTimer::timeout, this, [this] { Preview.PlayTimer_Timer(); });
    Preview.TimerEnabledChanged = [this](bool on) {
        if (on)
            playTimer_->start();
        else
            playTimer_->stop();
    };
    tmpCtrlsContainer_ = TmpCtrlsContainer;
    if (picture4_) {
        // Without tracking, Qt sends moves only while a button is down, and the hover in
        // Picture4_MouseMove would never be driven.
        picture4_->setMouseTracking(true);
        picture4_->installEventFilter(this);
        // A canvas at 120 dpi gives 120 / 96 = 1.25.
        Layout.DpiScaleY = picture4_->logicalDpiY() / 96.0;
        if (!tmpCtrlsContainer_) {
            tmpCtrlsContainer_ = new QWidget(picture4_);
            tmpCtrlsContainer_->setObjectName(QStringLiteral("TmpCtrlsContainer"));
            tmpCtrlsContainer_->hide();
        }
    }
}

// The engine hooks, the preview and the timer hold callbacks that capture this, so each is undone
// here. The engine's are cleared only if this host installed them, and a timer passed in by the
// caller is stopped and disconnected but not deleted.
MCCanvasHost::~MCCanvasHost() {
    if (engineHooks_) {
        MCEngineServices& hooks = MCEngineHooks();
        hooks.Set_Safe_MCCtrlInternalData_EventI = nullptr;
        hooks.PassThroughPartEditor = nullptr;
        hooks.ScrollOnPlayback = nullptr;
    }
    Preview.TimerEnabledChanged = nullptr;
    if (playTimer_ != nullptr) {
        playTimer_->stop();
        QObject::disconnect(playTimer_, nullptr, this, nullptr);
    }
    EventBoxes.clear();  // the proxies hide their boxes while those still exist
    if (picture4_) picture4_->removeEventFilter(this);
}

// Gives null when no factory is set, when there is no parent and when the factory makes no box, so
// callers must test the result.
MCPartBox* MCCanvasHost::MakeBox(std::int32_t Style, QWidget* Parent) {
    if (!MCPartBoxes() || Parent == nullptr) return nullptr;
    MCPartBox* box = MCPartBoxes()(Style, Parent);
    if (box != nullptr) box->DataType = Style;
    return box;
}

// A box can still carry the index of an earlier rebuild, so the slot must also hold a proxy that
// drives this very box. Otherwise the answer is -1, and the relay drops the event.
std::int32_t MCCanvasHost::ProxyOf(const MCPartBox* Box) const {
    const std::int32_t i = Box->mcCtrlIntClassINDEX;
    if (i < 0 || static_cast<std::size_t>(i) >= EventBoxes.size() || !EventBoxes[static_cast<std::size_t>(i)]) return -1;
    return EventBoxes[static_cast<std::size_t>(i)]->Box() == Box ? i : -1;
}

// Every event of a canvas box goes to its handler with the index of the box's proxy.
void MCCanvasHost::BindCanvasBox(MCPartBox* Box) {
    // The index is looked up when the event fires and not when the box is bound, because the box
    // stays in its pool while the proxies change with each rebuild.
    const auto relay = [this, Box](auto handler) {
        const std::int32_t i = ProxyOf(Box);
        if (i >= 0) handler(i);
    };
    // Handlers is read at the time of the event, so the set can be filled after the boxes were
    // made, or emptied while they live, without binding them again.
    Box->ctrlClicked = [this, relay](std::int32_t Shift) {
        relay([&](std::int32_t i) { if (Handlers.mcInt_CtrlClicked) Handlers.mcInt_CtrlClicked(i, Shift); });
    };
    Box->ctrlMoveStart = [this, relay](std::int32_t Mode, std::int32_t DeltaX) {
        relay([&](std::int32_t i) { if (Handlers.mcInt_CtrlMoveStart) Handlers.mcInt_CtrlMoveStart(i, Mode, DeltaX); });
    };
    Box->ctrlMoveUpdate = [this, relay](std::int32_t Mode, std::int32_t DeltaX) {
        relay([&](std::int32_t i) { if (Handlers.mcInt_CtrlMoveUpdate) Handlers.mcInt_CtrlMoveUpdate(i, Mode, DeltaX); });
    };
    Box->ctrlMoveEnd = [this, relay](std::int32_t Mode, std::int32_t DeltaX) {
        relay([&](std::int32_t i) { if (Handlers.mcInt_CtrlMoveEnd) Handlers.mcInt_CtrlMoveEnd(i, Mode, DeltaX); });
    };
    Box->ctrlMoveCancel = [this, relay] {
        relay([&](std::int32_t i) { if (Handlers.mcInt_CtrlMoveCancel) Handlers.mcInt_CtrlMoveCancel(i); });
    };
    Box->ctrlExtraEvent = [](std::int32_t, std::int32_t, std::int32_t) {};
    Box->ctrlRightClicked = [this, relay] {
        relay([&](std::int32_t i) { if (Handlers.mcInt_CtrlRightClicked) Handlers.mcInt_CtrlRightClicked(i); });
    };
    // Data changes and play clicks are handled by the host itself and do not go through Handlers.
    Box->ctrlDataChanged = [this, relay](const MCCtrlBlock& Block, const std::string& UndoCaption) {
        relay([&](std::int32_t i) { OnCtrlDataChanged(i, Block, UndoCaption); });
    };
    Box->ctrlPlayClicked = [this, relay] { relay([&](std::int32_t i) { PreviewPart(i); }); };
}

// The claimed element is an index into the style's pool, which is grown until that slot exists:
// with 3 slots and element 3 claimed, one more is added, while element 1 would reuse what is
// there. A negative element, or a style past the known kinds, is returned without a box.
std::int32_t MCCanvasHost::mcInt_CreateNewControl(std::int32_t DataType) {
    const std::int32_t element = Hosting.ClaimElement(DataType);
    if (element < 0 || DataType >= kMCBoxKinds) return element;
    auto& pool = pools_[static_cast<std::size_t>(DataType)];
    while (pool.size() <= static_cast<std::size_t>(element)) {
        MCPartBox* box = MakeBox(DataType, picture4_);
        HeldBox held;
        if (box != nullptr) {
            QWidget* w = box->Widget();
            w->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(kBoxArrays[static_cast<std::size_t>(DataType)]))
                                 .arg(pool.size()));
            // The canvas routes the mouse to its boxes.
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
            w->hide();
            BindCanvasBox(box);
            held = {box, w};
        }
        // Added even when no box could be made, so that slot numbers keep matching the claimed
        // elements and the loop comes to an end.
        pool.push_back(held);
    }
    return element;
}

MCPartBox* MCCanvasHost::BoxElement(std::int32_t DataType, std::int32_t ObjIndex) const {
    if (DataType < 0 || DataType >= kMCBoxKinds || ObjIndex < 0) return nullptr;
    const auto& pool = pools_[static_cast<std::size_t>(DataType)];
    return static_cast<std::size_t>(ObjIndex) < pool.size() ? pool[static_cast<std::size_t>(ObjIndex)].Get() : nullptr;
}

std::int32_t MCCanvasHost::BoxElements(std::int32_t DataType) const {
    if (DataType < 0 || DataType >= kMCBoxKinds) return 0;
    return static_cast<std::int32_t>(pools_[static_cast<std::size_t>(DataType)].size());
}

// Made when first asked for and then kept. As long as Get() gives null, each call tries again, so
// a factory that is set later still serves.
MCPartBox* MCCanvasHost::Worker(std::int32_t Style) {
    if (Style < 0 || Style >= kMCBoxKinds) return nullptr;
    HeldBox& held = workers_[static_cast<std::size_t>(Style)];
    if (held.Get() == nullptr && tmpCtrlsContainer_) {
        MCPartBox* box = MakeBox(Style, tmpCtrlsContainer_);
        if (box != nullptr) {
            box->Widget()->setObjectName(QLatin1String(kWorkers[static_cast<std::size_t>(Style)]));
            // No proxy stands for a worker, so its report goes straight to Hosting, and the undo
            // caption is dropped.
            box->ctrlDataChanged = [this](const MCCtrlBlock& Block, const std::string&) {
                Hosting.WorkerDataChanged(Block.data());
            };
            held = {box, box->Widget()};
        }
    }
    return held.Get();
}

// The proxies go but the pools stay, so boxes already made can be claimed again for the new song.
// The hover ends first, so that no box is left hovered.
void MCCanvasHost::ResetForNewSong() {
    EndHover();
    EventBoxes.clear();
    EventBoxes.reserve(kNewSongProxySlots);
    EventBoxesLast = -1;
    Hosting.CtrlCount.fill(0);
    CapturedBox = -1;
    BoxDrag_Active = false;
}

void MCCanvasHost::InstallEngineHooks(std::function<bool()> ScrollOnPlayback) {
    MCEngineServices& hooks = MCEngineHooks();
    hooks.Set_Safe_MCCtrlInternalData_EventI = [this] { Set_Safe_MCCtrlInternalData_EventI(); };
    hooks.PassThroughPartEditor = [this](std::int32_t Style, std::uint8_t* Block) { PassThroughPartEditor(Style, Block); };
    hooks.ScrollOnPlayback = std::move(ScrollOnPlayback);
    engineHooks_ = true;
}

std::int32_t MCCanvasHost::View_UpdateTrackLayout() { return Layout.View_UpdateTrackLayout(); }

// Measures from the canvas's left edge to the viewport's right edge, held between 0 and the
// canvas's own width. A canvas 5000 wide at x -300 in a viewport 800 wide gives 800 + 300 = 1100,
// which includes the 300 scrolled off to the left.
std::int32_t MCCanvasHost::ShownWidth() const {
    if (!picture4_) return 0;
    const QWidget* viewport = picture4_->isWindow() ? nullptr : picture4_->parentWidget();
    if (viewport == nullptr) return picture4_->width();
    return std::clamp(viewport->width() - picture4_->x(), 0, picture4_->width());
}

void MCCanvasHost::View_UpdateEvents() {
    // Ends the hover before the rebuild, since the box under the pointer may stand for another
    // event afterwards.
    EndHover();
    // The drums boxes read their patterns' headers as they show: a rebuild reads
    // each file once, and the next one again only when it changed on disk.
    const PatternFileCache patterns;
    // The previous proxies go without hiding their boxes: a box this rebuild
    // claims again stays up instead of being hidden and shown again, and those
    // it leaves are hidden at its end.
    for (const auto& proxy : EventBoxes)
        if (proxy) proxy->LeaveBoxOnRelease();
    const std::int32_t creator = Hosting.BeginRebuild();
    EventBoxes.clear();
    EventBoxesLast = -1;
    CapturedBox = -1;  // no box counts as pressed any more
    if (!picture4_) return;
    std::vector<MCBoxPlace> places;
    Layout.VisibleBoxes(timeScale_ ? timeScale_() : MCTimeScale{}, ShownWidth(), places);
    // Room is rounded up past the count in steps of 50: 120 places reserve (2 + 1) * 50 = 150, and
    // exactly 50 places reserve 100.
    if (EventBoxes.capacity() < places.size())
        EventBoxes.reserve((places.size() / kProxyListStep + 1) * kProxyListStep);
    for (const MCBoxPlace& place : places) {
        const MCData& e = MCSong.Events[static_cast<std::size_t>(place.EventI)];
        // Taken before the proxy is added, so w is the index the proxy gets.
        const auto w = static_cast<std::int32_t>(EventBoxes.size());
        auto& proxy = *EventBoxes.emplace_back(std::make_unique<MC_CtrlInterfaceClass>(*this));
        EventBoxesLast = w;
        proxy.left = place.left;
        proxy.Width = place.Width;
        proxy.top = place.top;
        proxy.Height = place.Height;
        proxy.ID = e.ID;
        proxy.CreatorID = creator;
        proxy.TrackID = e.TrackID;
        proxy.DataType = place.DataType;
        proxy.InitControlProperties();
        // Set before any data goes in: a report the box makes while it loads or updates is matched
        // to its proxy by this index in ProxyOf.
        proxy.SetClassIndex(w);
        if (e.Selected != 0)
            proxy.ctrlSelect();
        else
            proxy.ctrlUnSelect();
        proxy.LoadData(BlockOf(e));
        proxy.SetKey(MCSong.KeyNote, MCSong.KeyMode);
        proxy.UpdateView();
        // UpdateView may have reported into the event; the template flag is read after it.
        const MCData* now = arranger::UsedEventAt(place.EventI);
        proxy.IsTemplate(now != nullptr && now->IsTemplate != 0);
        // Comes last, once data, key and view are set, so a box that was hidden does not come up
        // with an earlier event's contents.
        proxy.SetVisible(true);
    }
    // Hides the boxes this rebuild did not claim: with 8 slots in a pool and a CtrlCount of 5,
    // slots 5 to 7 are hidden. A negative count is taken as 0, and slots without a widget are
    // passed over.
    for (std::size_t style = 0; style < pools_.size(); ++style) {
        const auto& pool = pools_[style];
        for (auto e = static_cast<std::size_t>(std::max(Hosting.CtrlCount[style], 0)); e < pool.size(); ++e)
            if (QWidget* w = pool[e].Widget; w != nullptr && !w->isHidden()) w->hide();
    }
}

// EventI is used as an index only after the style from BeginWorker has led to a worker; a style
// out of range ends the call before that.
void MCCanvasHost::LoadWorkerCtrl(std::int32_t EventI) {
    const std::int32_t style = Hosting.BeginWorker(EventI);
    MCPartBox* worker = Worker(style);
    if (worker == nullptr) return;
    worker->LoadData(BlockOf(MCSong.Events[static_cast<std::size_t>(EventI)]));
    worker->UpdateView();
}

// Runs a raw block through the style's worker and writes the result back over it. Block must have
// room for a whole MCCtrlBlock; when there is no worker it stays as it was.
void MCCanvasHost::PassThroughPartEditor(std::int32_t Style, std::uint8_t* Block) {
    MCPartBox* worker = Worker(Style);
    if (worker == nullptr || Block == nullptr) return;
    MCCtrlBlock b{};
    std::copy_n(Block, b.size(), b.begin());
    worker->LoadData(b);
    worker->UpdateView();
    // Read back only after UpdateView, which can itself change the box's data.
    const MCCtrlBlock& back = worker->GetDataOffset();
    std::copy(back.begin(), back.end(), Block);
}

void MCCanvasHost::OnCtrlDataChanged(std::int32_t ProxyIndex, const MCCtrlBlock& Block, const std::string& UndoCaption) {
    if (ProxyIndex < 0 || static_cast<std::size_t>(ProxyIndex) >= EventBoxes.size()) return;
    // Filed under the event's ID, because a proxy's index holds only until the next rebuild.
    MCBoxHosting::CtrlDataChanged(EventBoxes[static_cast<std::size_t>(ProxyIndex)]->ID, Block.data(), UndoCaption);
}

void MCCanvasHost::PreviewPart(std::int32_t ProxyIndex) {
    if (ProxyIndex < 0 || static_cast<std::size_t>(ProxyIndex) >= EventBoxes.size()) return;
    const MC_CtrlInterfaceClass& proxy = *EventBoxes[static_cast<std::size_t>(ProxyIndex)];
    // A proxy may have no block; the preview is then given null.
    const MCCtrlBlock* block = proxy.GetDataOffset();
    Preview.PreviewPart(proxy.DataType, arranger::FindEventByID(proxy.ID), block != nullptr ? block->data() : nullptr);
}

// Starts each press afresh: position and button are kept for Picture4_Click, and the first proxy
// in list order that takes the press becomes CapturedBox. If none does, it stays -1.
void MCCanvasHost::Picture4_MouseDown(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y) {
    CanvasPressX = X;
    CanvasPressY = Y;
    CanvasPressButton = Button;
    CapturedBox = -1;
    BoxDrag_Active = false;
    for (std::int32_t i = 0; i <= EventBoxesLast; ++i) {
        if (EventBoxes[static_cast<std::size_t>(i)]->SendMouseEvents_MouseDown(
                X, Y, static_cast<std::int16_t>(Button), static_cast<std::int16_t>(Shift), false)) {
            CapturedBox = i;
            break;
        }
    }
}

void MCCanvasHost::Picture4_MouseMove(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y) {
    const auto b = static_cast<std::int16_t>(Button);
    const auto s = static_cast<std::int16_t>(Shift);
    if (Button != 0) {
        // With a button down, only the box that took the press hears of the move, even when the
        // pointer is over another box or none. The bounds are tested because the list can change
        // during a press.
        if (CapturedBox >= 0 && CapturedBox <= EventBoxesLast)
            EventBoxes[static_cast<std::size_t>(CapturedBox)]->SendMouseEvents_MouseMove(X, Y, b, s, true);
        return;
    }
    // With no button down, the first proxy to accept the move is the hovered one. When that
    // differs from the last, the old box is told of the leave before the new one is noted.
    QWidget* over = nullptr;
    for (std::int32_t i = 0; i <= EventBoxesLast; ++i) {
        MC_CtrlInterfaceClass& proxy = *EventBoxes[static_cast<std::size_t>(i)];
        if (proxy.SendMouseEvents_MouseMove(X, Y, b, s, false)) {
            if (MCPartBox* box = proxy.Box()) over = box->Widget();
            break;
        }
    }
    if (hoverBox_ != over) EndHover();
    hoverBox_ = over;
}

// The canvas boxes are transparent to the mouse, so Qt sends them no leave event of its own; one
// is made up here, or a box could go on looking hovered.
void MCCanvasHost::EndHover() {
    if (hoverBox_) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(hoverBox_, &leave);
    }
    hoverBox_ = nullptr;
}

// Keeps the release point for Picture4_Click, so it has to run before that.
void MCCanvasHost::Picture4_MouseUp(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y) {
    CanvasReleaseX = X;
    CanvasReleaseY = Y;
    if (Button != 0 && CapturedBox >= 0 && CapturedBox <= EventBoxesLast)
        EventBoxes[static_cast<std::size_t>(CapturedBox)]->SendMouseEvents_MouseUp(
            X, Y, static_cast<std::int16_t>(Button), static_cast<std::int16_t>(Shift), true);
    CapturedBox = -1;
}

void MCCanvasHost::Picture4_Click() {
    // A left-button press that became a drag does not also count as a click. The flag is still
    // readable here because only the next press clears it in this class's mouse handling.
    if (BoxDrag_Active && CanvasPressButton == 1) return;
    // The boxes are asked at the release point, whereas the free-space actions below use the point
    // of the press.
    for (std::int32_t i = 0; i <= EventBoxesLast; ++i)
        if (EventBoxes[static_cast<std::size_t>(i)]->SendMouseEvents_Click(CanvasReleaseX, CanvasReleaseY, false)) return;
    if (CanvasPressButton == 2) {
        if (FreeSpaceRightClick) FreeSpaceRightClick(CanvasPressX, CanvasPressY);
    } else if (CanvasPressButton == 1) {
        const MCTimeScale scale = timeScale_ ? timeScale_() : MCTimeScale{};
        // Also keeps the division below from dividing by zero.
        if (scale.PixelsPerBeat <= 0) return;
        // Finds the beat the press falls in: X 130 at 40 pixels per beat, with the view starting
        // at beat 8, gives (130 + 320) / 40 = 11.25, so playback is set to beat 11.
        const double beat =
            std::floor((CanvasPressX + static_cast<double>(scale.PixelsPerBeat) * scale.ViewStartBeat) / scale.PixelsPerBeat);
        SendMsg(Msg_SetPlayPos, beat);
    }
}

bool MCCanvasHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched != picture4_) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        // Qt sends a double click in place of the second press, so it is treated as a press;
        // otherwise the release that follows would work with the first press's position and
        // button.
        case QEvent::MouseButtonDblClick: {
            auto* m = static_cast<QMouseEvent*>(event);
            const QPoint p = m->position().toPoint();
            RunGuarded(QStringLiteral("the arranger canvas"), [&] {
                Picture4_MouseDown(controls::ButtonCode(m->button()), controls::ShiftCode(m->modifiers()), p.x(), p.y());
            });
            // Returning true ends the event here, so the canvas widget does not handle it as well.
            return true;
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(event);
            const QPoint p = m->position().toPoint();
            RunGuarded(QStringLiteral("the arranger canvas"), [&] {
                Picture4_MouseMove(controls::ButtonsCode(m->buttons()), controls::ShiftCode(m->modifiers()), p.x(),
                                   p.y());
            });
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(event);
            const QPoint p = m->position().toPoint();
            RunGuarded(QStringLiteral("the arranger canvas"), [&] {
                Picture4_MouseUp(controls::ButtonCode(m->button()), controls::ShiftCode(m->modifiers()), p.x(), p.y());
                // The click is derived from the release and follows Picture4_MouseUp, which stores
                // the point it reads.
                Picture4_Click();
            });
            return true;
        }
        case QEvent::Leave:
            RunGuarded(QStringLiteral("the arranger canvas"), [&] { EndHover(); });
            // The hover is ended, but the canvas widget still gets its own leave event.
            return false;
        case QEvent::ToolTip: {
            // The box under the pointer shows its own tip, in its own pixels. A
            // box without a tip there passes the event back up: it ends here.
            if (tipRelay_.Busy()) {
                event->accept();
                return true;
            }
            auto* help = static_cast<QHelpEvent*>(event);
            const QPoint p = help->pos();
            for (std::int32_t i = 0; i <= EventBoxesLast; ++i) {
                const MC_CtrlInterfaceClass& proxy = *EventBoxes[static_cast<std::size_t>(i)];
                MCPartBox* box = proxy.Box();
                // Both edges count as inside: a box at left 100 with width 50 answers from 100 to
                // 150. Where two boxes touch, the earlier one in the list gives the tip.
                if (box == nullptr || !proxy.IsVisible || p.x() < proxy.left || p.x() > proxy.left + proxy.Width ||
                    p.y() < proxy.top || p.y() > proxy.top + proxy.Height)
                    continue;
                tipRelay_.Forward(*box, *help, QPoint(proxy.left, proxy.top));
                return true;
            }
            // Over free space, a tip still showing from a box is taken down.
            QToolTip::hideText();
            return false;
        }
        default: return false;
    }
}

}  // namespace mvr
