/*
 * Answers the events of the arranger's boxes: clicks change the selection, and drags are shown
 * with shapes on the canvas. A box reports by its index in EventBoxes; EventOf turns this into an
 * event index, EventBoxDrag decides what changes, and the result is shown through the boxes or the
 * shapes. A drag runs from OnCtrlMoveStart through its updates, of which one marked SetUp lays out
 * the shapes and hides the boxes, to OnCtrlMoveEnd. The host's handlers point here from
 * construction to destruction.
 */
#include "ui/musiccreator/window/MCBoxInteraction.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <memory>

#include "musiccreator/engine/MCArranger.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "ui/musiccreator/window/MCCanvasHost.h"

namespace mvr {

namespace {

const QColor kOutlineBorder(128, 128, 255);
const QColor kPlaceholderBorder(124, 146, 175);
const QColor kPlaceholderHatch(192, 192, 192);
constexpr int kCorner = 6;

std::int32_t ScreenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen a width of 1920 is assumed.
    return screen != nullptr ? screen->geometry().width() : 1920;
}

}  // namespace

MCDragShape::MCDragShape(QWidget* Parent, bool Placeholder) : QWidget(Parent), placeholder_(Placeholder) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void MCDragShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(placeholder_ ? kPlaceholderBorder : kOutlineBorder, 1));
    p.setBrush(placeholder_ ? QBrush(kPlaceholderHatch, Qt::FDiagPattern) : QBrush(Qt::NoBrush));
    // The half-pixel inset keeps the 1-pixel line inside the widget: at a width of 100 it runs
    // along 0.5 and 99.5 and so fills the first and last pixel columns instead of being clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCorner, kCorner);
}

// Drag is declared before host_ and is therefore built first, so it takes its argument from the
// parameter Host and not from the member.
MCBoxInteraction::MCBoxInteraction(MCCanvasHost& Host, WindowSide Window)
    : Drag(Host.BoxDrag_Active), host_(Host), window_(std::move(Window)) {
    MCCanvasHost::BoxHandlers& h = host_.Handlers;
    h.mcInt_CtrlClicked = [this](std::int32_t i, std::int32_t Shift) { OnCtrlClicked(i, Shift); };
    h.mcInt_CtrlRightClicked = [this](std::int32_t i) { OnCtrlRightClicked(i); };
    h.mcInt_CtrlMoveStart = [this](std::int32_t i, std::int32_t, std::int32_t) { OnCtrlMoveStart(i); };
    h.mcInt_CtrlMoveUpdate = [this](std::int32_t i, std::int32_t Mode, std::int32_t X) { OnCtrlMoveUpdate(i, Mode, X); };
    h.mcInt_CtrlMoveEnd = [this](std::int32_t i, std::int32_t Mode, std::int32_t X) { OnCtrlMoveEnd(i, Mode, X); };
    h.mcInt_CtrlMoveCancel = [this](std::int32_t i) { OnCtrlMoveCancel(i); };
}

// The handlers capture this, so the whole set is dropped with it.
MCBoxInteraction::~MCBoxInteraction() { host_.Handlers = {}; }

// Goes by way of the event's ID, so the answer still holds if the event has moved within the
// song's list since the box was made.
std::int32_t MCBoxInteraction::EventOf(std::int32_t BoxI) const {
    if (BoxI < 0 || static_cast<std::size_t>(BoxI) >= host_.EventBoxes.size() || !host_.EventBoxes[static_cast<std::size_t>(BoxI)])
        return -1;
    return arranger::FindEventByID(host_.EventBoxes[static_cast<std::size_t>(BoxI)]->ID);
}

// A box whose event is no longer in use is shown as unselected.
void MCBoxInteraction::ShowSelection() {
    for (std::int32_t i = 0; i <= host_.EventBoxesLast; ++i) {
        MC_CtrlInterfaceClass& box = *host_.EventBoxes[static_cast<std::size_t>(i)];
        const MCData* e = arranger::UsedEventAt(arranger::FindEventByID(box.ID));
        if (e != nullptr && e->Selected != 0)
            box.ctrlSelect();
        else
            box.ctrlUnSelect();
    }
}

void MCBoxInteraction::StopPreview() {
    if (host_.CtrlIsPlaying()) host_.pv_StopCtrlPlayback();
}

void MCBoxInteraction::OnCtrlClicked(std::int32_t BoxI, std::int32_t Shift) {
    const arranger::ClickResult r = arranger::EventBoxDrag::OnCtrlClicked(EventOf(BoxI), Shift);
    if (r.BarsCleared && ChordLabelsUnselected) ChordLabelsUnselected();
    if (r.Changed) ShowSelection();
}

void MCBoxInteraction::OnCtrlRightClicked(std::int32_t BoxI) {
    const std::int32_t eventI = EventOf(BoxI);
    const MCData* e = arranger::UsedEventAt(eventI);
    if (e == nullptr) return;
    // Read before the right click is acted on, and passed on as a value, so the menu doesn't
    // depend on e after that call.
    const bool isTemplate = e->IsTemplate != 0;
    if (Drag.OnCtrlRightClicked(eventI)) ShowSelection();
    if (ShowEventMenu) ShowEventMenu(eventI, isTemplate);
}

void MCBoxInteraction::OnCtrlMoveStart(std::int32_t BoxI) {
    StopPreview();
    Drag.OnCtrlMoveStart(BoxI);
}

void MCBoxInteraction::OnCtrlMoveUpdate(std::int32_t BoxI, std::int32_t Mode, std::int32_t DeltaX) {
    StopPreview();
    const MCTimeScale scale = window_.Scale ? window_.Scale() : MCTimeScale{};
    arranger::DragView view;
    view.PixelsPerBeat = scale.PixelsPerBeat;
    view.ViewStartBeat = scale.ViewStartBeat;
    view.VisibleWidth = window_.VisibleWidth ? window_.VisibleWidth() : 0;
    view.ScreenWidth = ScreenWidth();
    view.Layout = &host_.Layout;
    // Given as a function, so the list of boxes is built only when the drag asks for it.
    view.Boxes = [this] {
        std::vector<arranger::DragBoxFact> boxes;
        for (std::int32_t i = 0; i <= host_.EventBoxesLast; ++i) {
            const MC_CtrlInterfaceClass& box = *host_.EventBoxes[static_cast<std::size_t>(i)];
            boxes.push_back({box.ID, box.IsVisible});
        }
        return boxes;
    };
    const arranger::EventBoxDrag::Step step = Drag.OnCtrlMoveUpdate(BoxI, EventOf(BoxI), Mode, DeltaX, view);
    // A rearmed step has nothing to show, so its other fields are not looked at.
    if (step.Rearmed) {
        HideDragShapes();
        return;
    }
    if (step.SetUp) {
        if (step.SelectionChanged) ShowSelection();
        // Shapes are reused by position: n picks the slot, and ShapeAt makes new ones when this
        // drag needs more than earlier drags did. Shapes left over from a larger drag are not
        // shown here.
        std::size_t n = 0;
        for (const arranger::DragShape& s : Drag.Outlines()) {
            MCDragShape* shape = ShapeAt(shape1_, n++, false);
            Place(shape, s);
            shape->setProperty("Tag", QString::number(s.Tag));
            shape->show();
            shape->raise();
        }
        n = 0;
        for (const arranger::DragShape& s : Drag.Placeholders()) {
            MCDragShape* shape = ShapeAt(shape2_, n++, true);
            Place(shape, s);
            shape->show();
        }
        // The boxes come back with the redraw at the end of the drag.
        for (std::int32_t i = 0; i <= host_.EventBoxesLast; ++i) {
            MC_CtrlInterfaceClass& box = *host_.EventBoxes[static_cast<std::size_t>(i)];
            const bool shown = box.IsVisible;
            // The tag keeps which boxes were up, as IsVisible is about to change.
            box.tag = shown ? "visible" : "";
            if (shown) box.SetVisible(false);
        }
        // Placeholders made just now lie on top as the canvas's newest children, so the outlines
        // are raised once more.
        for (MCDragShape* s : shape1_) s->raise();
    }
    // Each outline is displaced from its own stored geometry and not from where its shape stands,
    // so successive deltas do not add up. The two lists can differ in length, since shape1_ keeps
    // the shapes of earlier drags.
    if (step.Delta) {
        const std::vector<arranger::DragShape>& outlines = Drag.Outlines();
        for (std::size_t i = 0; i < outlines.size() && i < shape1_.size(); ++i)
            if (shape1_[i]->isVisible()) Place(shape1_[i], Drag.Displaced(outlines[i], *step.Delta));
    }
}

void MCBoxInteraction::OnCtrlMoveEnd(std::int32_t, std::int32_t Mode, std::int32_t DeltaX) {
    if (!Drag.BoxDrag_Active) return;
    host_.pv_StopCtrlPlayback();
    HideDragShapes();
    const MCTimeScale scale = window_.Scale ? window_.Scale() : MCTimeScale{};
    // An unset AlignToGrid counts as off, and an unset GridStep as 1.0.
    Drag.OnCtrlMoveEnd(Mode, DeltaX, scale.PixelsPerBeat, window_.AlignToGrid && window_.AlignToGrid(),
                       window_.GridStep ? window_.GridStep() : 1.0);
}

void MCBoxInteraction::OnCtrlMoveCancel(std::int32_t) {
    // While a preview is playing, a cancel leaves the shapes as they are.
    if (!host_.CtrlIsPlaying()) HideDragShapes();
}

void MCBoxInteraction::HideDragShapes() {
    for (MCDragShape* s : shape1_) s->hide();
    for (MCDragShape* s : shape2_) s->hide();
}

// Fills the list up to Index, so asking for slot 2 of an empty list makes the shapes numbered 0, 1
// and 2. The canvas is their parent and deletes them; the lists hold plain pointers.
MCDragShape* MCBoxInteraction::ShapeAt(std::vector<MCDragShape*>& Shapes, std::size_t Index, bool Placeholder) {
    while (Shapes.size() <= Index) {
        auto* shape = new MCDragShape(host_.Picture4(), Placeholder);
        shape->setObjectName(QStringLiteral("%1_%2").arg(Placeholder ? QLatin1String("Shape2") : QLatin1String("Shape1"))
                                 .arg(Shapes.size()));
        shape->hide();
        Shapes.push_back(shape);
    }
    return Shapes[Index];
}

// A width or height below 1 is raised to 1, so that even a very short event keeps a visible shape.
void MCBoxInteraction::Place(QWidget* Shape, const arranger::DragShape& G) {
    Shape->setGeometry(G.Left, G.Top, std::max(1, G.Width), std::max(1, G.Height));
}

void MCBoxInteraction::PassEventForKeyChange(std::int32_t EventI, std::int32_t Style, std::int32_t OldKey,
                                             std::int32_t OldMode, std::int32_t NewKey, std::int32_t NewMode) {
    const MCData* e = arranger::UsedEventAt(EventI);
    if (e == nullptr) return;
    auto& boxes = host_.EventBoxes;
    if (boxes.empty()) boxes.emplace_back();
    // The box the slot drove is hidden first, while its proxy still owns it.
    boxes[0].reset();
    auto proxy = std::make_unique<MC_CtrlInterfaceClass>(host_);
    proxy->ID = e->ID;
    proxy->TrackID = e->TrackID;
    proxy->DataType = Style;
    proxy->CreatorID = host_.Hosting.BeginRebuild();
    // A report from the box reaches the host through ProxyOf, which looks in EventBoxes, so the
    // proxy must sit in slot 0 under index 0 before the key changes.
    boxes[0] = std::move(proxy);
    MC_CtrlInterfaceClass& scratch = *boxes[0];
    scratch.InitControlProperties();
    scratch.SetClassIndex(0);
    MCCtrlBlock block{};
    std::copy_n(e->CtrlData.begin(), block.size(), block.begin());
    // The event's block and the old key go in before KeyChanged, so the box has something to
    // change from.
    scratch.LoadData(block);
    scratch.SetKey(OldKey, OldMode);
    scratch.KeyChanged(NewKey, NewMode);
}

}  // namespace mvr
