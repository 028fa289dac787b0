/*
 * Holds the toolbar as data: button records, the shapes and positions derived from them, and one
 * back-to-front stack of elements to draw. Adding a button writes its record first, then its
 * outline and picture position, while a caption is placed later, when CaptionAt asks for it.
 * HoverAt chooses the highlighted button, Press shifts its content, and Release puts it back and
 * says whether a click happened. These steps share hoverIndex_ and pressed_, so Press and Release
 * act on the button the last hover chose, not on a fresh hit test.
 */
#include "ui/controls/CoolToolBarModel.h"

#include <algorithm>
#include <limits>

namespace mvr::controls {
namespace {

std::int16_t To16(std::int32_t v) {
    // Callers pass pixel values far inside 16 bits; anything beyond is held at the edge.
    return static_cast<std::int16_t>(
        std::clamp<std::int32_t>(v, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

CoolToolBarModel::CoolToolBarModel() {
    overShape_.kind = kShapeRoundedRectangle;
    overShape_.border = kSysWindowText;
    overShape_.fill = kSysWindow;
    for (std::int32_t i = 0; i < kSlots; ++i) {
        outlines_[i].kind = buttonsShape_;
        outlines_[i].border = buttonsBorder_;
        shadows_[i].kind = buttonsShape_;
        shadows_[i].border = ComposeRGB(208, 208, 208);
        shadows_[i].fill = ComposeRGB(192, 192, 192);
        shadows_[i].filled = true;
        faces_[i].kind = kShapeRoundedRectangle;
        faces_[i].fill = overShapeShadowColor_;
        faces_[i].border = FaceBorderColor(overShapeShadowColor_);
        faces_[i].filled = true;
        // Button 16 has no picture slot of its own, since picture slots end at 15, so it gets -1.
        shownPicture_[i] = i < kPictures ? i : -1;
    }
    // Creation order: the raised look at the back, then pictures, outlines and captions,
    // then the hover and selection marks.
    for (Kind k : {Kind::Shadow, Kind::Face, Kind::Picture, Kind::Outline, Kind::Caption}) {
        // Each element enters the stack once here. Later calls only move entries, so the stack
        // keeps its length.
        for (std::int32_t i = 0; i < kSlots; ++i) stack_.push_back({k, i});
    }
    stack_.push_back({Kind::OverShape, 0});
    stack_.push_back({Kind::Selected, 0});
}

void CoolToolBarModel::CheckIndex(std::int32_t Index) const {
    // The limit is itself a valid index: 16 passes and 17 throws.
    if (Index < 0 || Index > Const_Max_Buttons) throw ToolBarIndexError();
}

void CoolToolBarModel::SetPictureSize(std::int32_t picture, Size size) {
    // Out-of-range slots are ignored here and read as 0 x 0 in PictureSize rather than throwing,
    // because CenterButtonContent also asks for button 16.
    if (picture < 0 || picture >= kPictures) return;
    pictureSizes_[picture] = size;
}

CoolToolBarModel::Size CoolToolBarModel::PictureSize(std::int32_t picture) const {
    if (picture < 0 || picture >= kPictures) return {};
    return pictureSizes_[picture];
}

CoolToolBarModel::Size CoolToolBarModel::CaptionSize(std::int32_t i) const {
    if (!measure_) return {};
    return measure_(slots_.at(i).Caption);
}

// Moves one element to the end of the stack, the front of the drawing; the others keep their
// relative order. Callers raising several must therefore name the frontmost last.
void CoolToolBarModel::BringToFront(Kind kind, std::int32_t index) {
    const ElementId id{kind, index};
    auto it = std::find(stack_.begin(), stack_.end(), id);
    if (it != stack_.end()) stack_.erase(it);
    stack_.push_back(id);
}

void CoolToolBarModel::AddButton(std::int32_t Index, std::int32_t X, std::int32_t Y, std::int32_t Width,
                                 std::int32_t Height, const std::string& Caption, std::int32_t Special) {
    // Checked before anything is written, so a bad index leaves the model unchanged.
    CheckIndex(Index);
    ToolBarButtonRecord& b = slots_[Index];
    b.Used = true;
    b.X = To16(X);
    b.Y = To16(Y);
    b.Width = To16(Width);
    b.Height = To16(Height);
    b.Caption = Caption;
    b.Special = To16(Special);
    // Built from the stored 16-bit values, not the arguments, so the drawn outline and the area
    // HitTest checks stay the same.
    outlines_[Index].rect = {b.X, b.Y, b.Width, b.Height};
    CenterButtonContent(Index);
    // A caption text once shown stays shown (with the new caption) until the button is deleted.
    if (b.Special == 1) captionShown_[Index] = true;
    captions_[Index].visible = captionShown_[Index];
    pictures_[Index].visible = true;
    outlines_[Index].visible = true;
    BringToFront(Kind::Outline, Index);
    BringToFront(Kind::Caption, Index);
}

bool CoolToolBarModel::ButtonIsUsed(std::int32_t Index) const {
    CheckIndex(Index);
    return slots_[Index].Used;
}

void CoolToolBarModel::GetButtonData(std::int32_t Index, std::int32_t& X, std::int32_t& Y, std::int32_t& Width,
                                     std::int32_t& Height, std::string& Caption, std::int32_t& Special) const {
    CheckIndex(Index);
    const ToolBarButtonRecord& b = slots_[Index];
    X = b.X;
    Y = b.Y;
    Width = b.Width;
    Height = b.Height;
    Caption = b.Caption;
    Special = b.Special;
}

void CoolToolBarModel::DeleteButton(std::int32_t Index) {
    CheckIndex(Index);
    // Only the flag is cleared: position, size and caption stay in the record, and GetButtonData
    // still returns them. Ask ButtonIsUsed first.
    slots_[Index].Used = false;
    if (Index < kPictures) pictureSizes_[Index] = {};
    captionShown_[Index] = false;
    disabled_[Index] = false;
    captions_[Index].visible = false;
    pictures_[Index].visible = false;
    outlines_[Index].visible = false;
}

const ToolBarButtonRecord& CoolToolBarModel::Slot(std::int32_t Index) const {
    CheckIndex(Index);
    return slots_[Index];
}

// Copies the record only. Outline, picture and caption keep their old state until AddButton runs
// for the slot, yet HitTest already finds it if Used is set.
void CoolToolBarModel::LoadSlot(std::int32_t Index, const ToolBarButtonRecord& record) {
    CheckIndex(Index);
    slots_[Index] = record;
}

void CoolToolBarModel::SetButtonEnabled(std::int32_t Index, bool Enabled) {
    CheckIndex(Index);
    disabled_[Index] = !Enabled;
    // A highlighted button that goes off loses its highlight (a held one keeps
    // its pressed look until the release, which then clicks nothing).
    if (!Enabled && Index == hoverIndex_ && !pressed_) EndHighlight();
}

bool CoolToolBarModel::ButtonEnabled(std::int32_t Index) const {
    CheckIndex(Index);
    return !disabled_[Index];
}

void CoolToolBarModel::CenterButtonContent(std::int32_t Index) {
    const ToolBarButtonRecord& b = slots_[Index];
    // Each half is truncated separately: a button at X 10, 25 wide, with a 16-wide picture puts
    // the picture at 10 + 12 - 8 = 14.
    const std::int32_t halfW = b.Width / 2;
    const std::int32_t halfH = b.Height / 2;
    const Size pic = PictureSize(Index);
    pictures_[Index].x = b.X + halfW - pic.width / 2;
    pictures_[Index].y = b.Y + halfH - pic.height / 2;
    // The caption is only marked here; CaptionAt measures and places it at the next request.
    captionUnplaced_[Index] = true;
}

// Placement happens inside a const getter, hence the mutable arrays. A hidden caption is returned
// without being placed, so its coordinates mean nothing until it is visible.
const CoolToolBarModel::Placed& CoolToolBarModel::CaptionAt(std::int32_t i) const {
    Placed& at = captions_.at(static_cast<std::size_t>(i));
    if (at.visible && captionUnplaced_[static_cast<std::size_t>(i)]) {
        const ToolBarButtonRecord& b = slots_[i];
        const Size text = CaptionSize(i);
        at.x = b.X + b.Width / 2 - text.width / 2;
        at.y = b.Y + b.Height / 2 - text.height / 2;
        // A pressed button's content stands two pixels down and right.
        if (pressed_ && hoverIndex_ == i) {
            at.x += 2;
            at.y += 2;
        }
        captionUnplaced_[static_cast<std::size_t>(i)] = false;
    }
    return at;
}

void CoolToolBarModel::ShowSelectedShape(std::int32_t Index, std::int32_t BorderColor, std::int32_t FillColor) {
    if (Index == -1) {
        selected_.visible = false;
        return;
    }
    CheckIndex(Index);
    const ToolBarButtonRecord& b = slots_[Index];
    // An unused slot leaves an earlier selection mark as it was; only -1 hides it.
    if (!b.Used) return;
    selected_.rect = {b.X, b.Y, b.Width, b.Height};
    selected_.border = BorderColor;
    selected_.fill = FillColor;
    selected_.filled = true;
    selected_.kind = outlines_[0].kind;
    selected_.visible = true;
    // The mark is filled, so the picture and caption must be raised after it or it would cover
    // them.
    BringToFront(Kind::Selected, 0);
    BringToFront(Kind::Picture, Index);
    BringToFront(Kind::Caption, Index);
}

void CoolToolBarModel::SetButtonsBorder(std::int32_t colour) {
    buttonsBorder_ = colour;
    for (auto& o : outlines_) o.border = colour;
}

void CoolToolBarModel::SetButtonsShape(std::int32_t kind) {
    buttonsShape_ = kind;
    for (auto& o : outlines_) o.kind = kind;
    // Entry 0 is updated in either style because the hover look uses it and CreateShadows copies
    // its kind to the rest.
    shadows_[0].kind = kind;
    if (HighlightedStyle) {
        for (auto& s : shadows_) s.kind = kind;
    }
}

void CoolToolBarModel::SetOverShapeShadowColor(std::int32_t colour) {
    overShapeShadowColor_ = colour;
    const std::int32_t border = FaceBorderColor(colour);
    const std::size_t count = HighlightedStyle ? faces_.size() : 1;
    for (std::size_t i = 0; i < count; ++i) {
        faces_[i].fill = colour;
        faces_[i].border = border;
    }
}

std::int32_t CoolToolBarModel::FaceBorderColor(std::int32_t faceColour) {
    // The default face colour 240, 240, 240 gives a border of 220, 220, 220.
    const Rgb c = SplitRGB(faceColour);
    // A part below 20 would go negative and spill into its neighbour: it stops at 0.
    return ComposeRGB(std::max(c.r - 20, 0), std::max(c.g - 20, 0), std::max(c.b - 20, 0));
}

// Entry 0 is the pattern, so the loop starts at 1. Set shape, face colour and HighlightedStyle
// before calling this, as it copies what entry 0 holds at that moment.
void CoolToolBarModel::CreateShadows() {
    for (std::int32_t i = 1; i < kSlots; ++i) {
        shadows_[i].kind = shadows_[0].kind;
        faces_[i].fill = faces_[0].fill;
        faces_[i].border = faces_[0].border;
    }
    if (HighlightedStyle) ShowButtonShadows();
}

// The shadow keeps the button's size and sticks out 2 pixels right and below, while the face ends
// level with the button. For X 10 and width 30 the shadow spans 12 to 42 and the face 12 to 40.
void CoolToolBarModel::PlaceRaisedLook(std::int32_t shapeIndex, const ToolBarButtonRecord& b) {
    shadows_[shapeIndex].rect = {b.X + 2, b.Y + 2, b.Width, b.Height};
    faces_[shapeIndex].rect = {b.X + 2, b.Y + 2, b.Width - 2, b.Height - 2};
}

void CoolToolBarModel::ShowButtonShadows() {
    for (std::int32_t i = 0; i < kSlots; ++i) {
        const ToolBarButtonRecord& b = slots_[i];
        if (!b.Used) continue;
        PlaceRaisedLook(i, b);
        // Raised from back to front, so each button's picture, outline and caption end up above
        // its own shadow and face.
        BringToFront(Kind::Shadow, i);
        BringToFront(Kind::Face, i);
        shadows_[i].visible = true;
        faces_[i].visible = true;
        BringToFront(Kind::Picture, i);
        BringToFront(Kind::Outline, i);
        BringToFront(Kind::Caption, i);
    }
}

std::vector<Rgb> CoolToolBarModel::BackgroundRows(std::int32_t height) const {
    return GradientSteps(SplitRGB(BackColor1), SplitRGB(BackColor2), height);
}

std::int32_t CoolToolBarModel::HitTest(std::int32_t x, std::int32_t y) const {
    for (std::int32_t i = 0; i < kSlots; ++i) {
        const ToolBarButtonRecord& b = slots_[i];
        // Both edges count: a button at X 10, 30 wide, is hit from 10 to 40. Where buttons touch
        // or overlap, the lowest index wins.
        if (b.Used && WithinInclusive(x, b.X, b.Width) && WithinInclusive(y, b.Y, b.Height)) return i;
    }
    return -1;
}

// Works on hoverIndex_, so it must run before that index changes.
void CoolToolBarModel::RestoreFirstPicture() {
    if (!Use2ImgsPerButton || hoverIndex_ < 0) return;
    shownPicture_[hoverIndex_] = hoverIndex_ < kPictures ? hoverIndex_ : -1;
}

void CoolToolBarModel::HoverAt(std::int32_t x, std::int32_t y) {
    // While a button is held the highlight stays on it, wherever the pointer goes; Release then
    // judges the final position.
    if (pressed_) return;
    const std::int32_t hit = HitTest(x, y);
    if (hit < 0) {
        EndHighlight();
        return;
    }
    if (disabled_[hit]) {
        EndHighlight();
        return;
    }
    const ToolBarButtonRecord& b = slots_[hit];
    // A button under 4 pixels wide or high never takes the highlight, and so cannot be pressed.
    if (hit == hoverIndex_ || b.Width < 4 || b.Height < 4) return;

    RestoreFirstPicture();
    overShape_.visible = false;
    if (!HighlightedStyle) shadows_[0].visible = false;
    overShape_.rect = {b.X, b.Y, b.Width, b.Height};
    // Without HighlightedStyle, shadow and face 0 form a single raised look that moves to
    // whichever button is highlighted.
    if (!HighlightedStyle) {
        PlaceRaisedLook(0, b);
        BringToFront(Kind::Shadow, 0);
        BringToFront(Kind::Face, 0);
        faces_[0].visible = true;
        shadows_[0].visible = true;
    }
    // Press fills the hover mark, so the picture and caption have to lie above it.
    BringToFront(Kind::OverShape, 0);
    BringToFront(Kind::Picture, hit);
    BringToFront(Kind::Caption, hit);
    hoverIndex_ = hit;
    overShape_.visible = true;
    // Stays in place when Press shifts the mark, so Release tests the button's original area.
    hoverRect_ = {b.X, b.Y, b.Width, b.Height};
    // The second picture takes the first one's place (buttons 0 to 7 have one).
    if (Use2ImgsPerButton && hit + 8 < kPictures) shownPicture_[hit] = hit + 8;
}

void CoolToolBarModel::EndHighlight() {
    overShape_.visible = false;
    // With HighlightedStyle these two belong to button 0's lasting raised look and must stay.
    if (!HighlightedStyle) {
        shadows_[0].visible = false;
        faces_[0].visible = false;
    }
    RestoreFirstPicture();
    hoverIndex_ = -1;
}

void CoolToolBarModel::PointerLeft() {
    if (!pressed_ && hoverIndex_ >= 0) EndHighlight();
}

bool CoolToolBarModel::PointerInHoverRect(std::int32_t x, std::int32_t y, std::int32_t widen) const {
    // Only the right and bottom edges move: X 10, width 30 and widen 2 accept 10 to 42.
    return WithinInclusive(x, hoverRect_.x, hoverRect_.width + widen) &&
           WithinInclusive(y, hoverRect_.y, hoverRect_.height + widen);
}

void CoolToolBarModel::Press() {
    // The hovered button may have been deleted since, hence the Used test. The pressed_ test stops
    // a second press from shifting everything twice.
    if (hoverIndex_ < 0 || !slots_[hoverIndex_].Used || pressed_) return;
    const std::int32_t i = hoverIndex_;
    overShape_.rect.x += 2;
    overShape_.rect.y += 2;
    pictures_[i].x += 2;
    pictures_[i].y += 2;
    // An unplaced caption is skipped because CaptionAt adds the shift itself; doing both would
    // move it 4 pixels.
    if (!captionUnplaced_[i]) {
        captions_[i].x += 2;
        captions_[i].y += 2;
    }
    outlines_[i].visible = false;
    overShape_.filled = true;
    pressed_ = true;
}

std::optional<std::int32_t> CoolToolBarModel::Release(std::int32_t button, std::int32_t x, std::int32_t y) {
    if (hoverIndex_ < 0 || !slots_[hoverIndex_].Used) return std::nullopt;
    const std::int32_t i = hoverIndex_;
    const ToolBarButtonRecord& b = slots_[i];
    overShape_.rect.x = b.X;
    overShape_.rect.y = b.Y;
    // Recomputes the positions instead of subtracting 2, so a release without a press does no
    // harm.
    CenterButtonContent(i);
    outlines_[i].visible = true;
    overShape_.filled = false;
    pressed_ = false;
    // A release up to 2 pixels beyond the right or bottom edge still counts.
    if (!PointerInHoverRect(x, y, 2) || disabled_[i]) {
        EndHighlight();
        return std::nullopt;
    }
    // The highlight stays after a click, so the button can be pressed again without moving the
    // pointer.
    ButtonClicked_MouseButton = button;
    return i;
}

}  // namespace mvr::controls
