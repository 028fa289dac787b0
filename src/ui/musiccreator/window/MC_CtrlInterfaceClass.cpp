/*
 * Relays the arranger's calls to one part box, which is looked up through the host by DataType and
 * ObjIndex on every use. No box pointer is kept, so a call that finds no box does nothing.
 * InitControlProperties has to come first, since it obtains ObjIndex. Mouse events arrive in
 * canvas pixels, pass the hit test in Inside and go on in the box's own coordinates.
 */
#include "ui/musiccreator/window/MC_CtrlInterfaceClass.h"

#include <QWidget>

#include "ui/musiccreator/window/MCCanvasHost.h"
#include "ui/support/MCPartBox.h"

namespace mvr {

// Goes through SetVisible for its ownership check. The destructor asks the host for the box, so
// the host must outlive the proxy.
MC_CtrlInterfaceClass::~MC_CtrlInterfaceClass() {
    if (!leaveBox_) SetVisible(false);
}

MCPartBox* MC_CtrlInterfaceClass::Box() const { return host_.BoxElement(DataType, ObjIndex); }

bool MC_CtrlInterfaceClass::OwnsBox() const { return MCBoxHosting::Owns(DataType, ObjIndex, CreatorID); }

// DataType and the four place fields must be set before this call: the first picks the kind of box
// to claim, the others become its geometry.
void MC_CtrlInterfaceClass::InitControlProperties() {
    ObjIndex = host_.mcInt_CreateNewControl(DataType);
    if (MCPartBox* box = Box()) box->Widget()->setGeometry(left, top, Width, Height);
}

void MC_CtrlInterfaceClass::CheckPicture4MousePointer(std::int32_t X, std::int32_t endx) {
    QWidget* canvas = host_.Picture4();
    if (canvas == nullptr) return;
    // With left 100 and Width 200, endx is 300: X from 295 to 300 shows the sizing arrow, 294 the
    // plain one.
    const Qt::CursorShape shape = (endx - 5 <= X && X <= endx) ? Qt::SizeHorCursor : Qt::ArrowCursor;
    if (canvas->cursor().shape() != shape) canvas->setCursor(shape);
}

// More than a test: a hit and a miss both may change the canvas pointer. With IgnorePosCheck the
// callers skip it, so the pointer stays as it is.
bool MC_CtrlInterfaceClass::Inside(std::int32_t X, std::int32_t Y) {
    if (left <= X && X <= left + Width && top <= Y && Y <= top + Height) {
        CheckPicture4MousePointer(X, left + Width);
        return true;
    }
    QWidget* canvas = host_.Picture4();
    if (canvas != nullptr && canvas->cursor().shape() != Qt::ArrowCursor) canvas->setCursor(Qt::ArrowCursor);
    return false;
}

bool MC_CtrlInterfaceClass::SendMouseEvents_Click(std::int32_t X, std::int32_t Y, bool IgnorePosCheck) {
    if (!IgnorePosCheck && !Inside(X, Y)) return false;
    if (MCPartBox* box = Box()) box->UserControl_Click();
    // True means the point was accepted, even if there was no box to receive it.
    return true;
}

bool MC_CtrlInterfaceClass::SendMouseEvents_MouseDown(std::int32_t X, std::int32_t Y, std::int16_t Button,
                                                      std::int16_t Shift, bool IgnorePosCheck) {
    if (!IgnorePosCheck && !Inside(X, Y)) return false;
    // With left 100, a canvas X of 130 reaches the box as 30. Under IgnorePosCheck the result can
    // be negative or lie past the box's edge.
    if (MCPartBox* box = Box()) box->UserControl_MouseDown(Button, Shift, X - left, Y - top);
    return true;
}

bool MC_CtrlInterfaceClass::SendMouseEvents_MouseMove(std::int32_t X, std::int32_t Y, std::int16_t Button,
                                                      std::int16_t Shift, bool IgnorePosCheck) {
    if (!IgnorePosCheck && !Inside(X, Y)) return false;
    if (MCPartBox* box = Box()) box->UserControl_MouseMove(Button, Shift, X - left, Y - top);
    return true;
}

bool MC_CtrlInterfaceClass::SendMouseEvents_MouseUp(std::int32_t X, std::int32_t Y, std::int16_t Button,
                                                    std::int16_t Shift, bool IgnorePosCheck) {
    if (!IgnorePosCheck && !Inside(X, Y)) return false;
    if (MCPartBox* box = Box()) box->UserControl_MouseUp(Button, Shift, X - left, Y - top);
    return true;
}

void MC_CtrlInterfaceClass::SetVisible(bool Visible) {
    IsVisible = Visible;
    if (!OwnsBox()) return;
    MCPartBox* box = Box();
    if (box == nullptr) return;
    box->Widget()->setVisible(Visible);
    box->Widget()->raise();
}

// Unlike SetVisible, this and the forwards below ask only whether a box exists, not whether the
// proxy still owns it.
void MC_CtrlInterfaceClass::SetKey(std::int32_t Root, std::int32_t Mode) {
    if (MCPartBox* box = Box()) box->SetKey(Root, Mode);
}

void MC_CtrlInterfaceClass::KeyChanged(std::int32_t Root, std::int32_t Mode) {
    if (MCPartBox* box = Box()) box->KeyChanged(Root, Mode);
}

void MC_CtrlInterfaceClass::ctrlSelect() {
    if (MCPartBox* box = Box()) box->ctrlSelect();
}

void MC_CtrlInterfaceClass::ctrlUnSelect() {
    if (MCPartBox* box = Box()) box->ctrlUnSelect();
}

void MC_CtrlInterfaceClass::LoadData(const MCCtrlBlock& Block) {
    if (MCPartBox* box = Box()) box->LoadData(Block);
}

// The pointer refers to the block inside the box, not to a copy, so it must not be kept beyond the
// box's life.
const MCCtrlBlock* MC_CtrlInterfaceClass::GetDataOffset() const {
    const MCPartBox* box = Box();
    return box != nullptr ? &box->GetDataOffset() : nullptr;
}

void MC_CtrlInterfaceClass::UpdateView() {
    if (MCPartBox* box = Box()) box->UpdateView();
}

void MC_CtrlInterfaceClass::IsTemplate(bool Template) {
    if (MCPartBox* box = Box()) box->IsTemplate(Template);
}

void MC_CtrlInterfaceClass::SetClassIndex(std::int32_t wClassIndex) {
    ClassIndex = wClassIndex;
    if (MCPartBox* box = Box()) box->mcCtrlIntClassINDEX = wClassIndex;
}

}  // namespace mvr
