/*
 * Turns pointer events into hover, press and drag states, item actions and host events, and moves
 * the block's root with the song key. MouseDown either starts a drag or presses an item; MouseUp
 * reports the drag's end or hands the pressed item to the button timer, whose tick runs the
 * action. Click relies on what the preceding MouseUp stored. In-key names and in-key menu roots
 * come from the chords LoadChordsInKey fetched, so that call goes first.
 */
#include "musiccreator/parts/PartBoxLogic.h"

#include <cmath>
#include <utility>

#include "base/NoteNames.h"
#include "input/NotesStuff.h"
#include "input/StyleKeys.h"
#include "musiccreator/engine/MCCtrlBlock.h"

namespace mvr {

namespace {

// The integer part of a pointer coordinate (toward zero), kept in range.
std::int32_t IntPart(double v) {
    // Casting NaN or a value beyond the int32 range is undefined behaviour, so these are dealt
    // with before the cast.
    if (!std::isfinite(v)) return 0;
    if (v > 1e9) return 1000000000;
    if (v < -1e9) return -1000000000;
    return static_cast<std::int32_t>(v);
}

}  // namespace

PartBoxLogic::PartBoxLogic(std::vector<PartItem> Items, std::int32_t CaptionRight)
    : items_(std::move(Items)), captionRight_(CaptionRight) {}

// --- Pointer ---------------------------------------------------------------------------

std::int32_t PartBoxLogic::HitTest(std::int32_t X, std::int32_t Y) const {
    // Both edges count, so an item with Left 7 and Width 41 takes x from 7 to 48; where areas
    // touch or overlap, the earlier item wins.
    for (const PartItem& i : items_)
        if (X >= i.Left && X <= i.Left + i.Width && Y >= i.Top && Y <= i.Top + i.Height) return i.Code;
    return -1;
}

const PartItem* PartBoxLogic::FindItem(std::int32_t Code) const {
    for (const PartItem& i : items_)
        if (i.Code == Code) return &i;
    return nullptr;
}

void PartBoxLogic::SetItemArea(const PartItem& Item) {
    for (PartItem& i : items_)
        if (i.Code == Item.Code) i = Item;
    Changed();
}

void PartBoxLogic::Changed() {
    if (LookChanged) LookChanged();
}

void PartBoxLogic::SetSizing(bool Sizing) {
    if (sizing_ == Sizing) return;
    sizing_ = Sizing;
    Changed();
}

void PartBoxLogic::MouseDown(std::int32_t Button, std::int32_t /*Shift*/, double X, double Y) {
    if (Button != kLeftButton) return;
    const std::int32_t hit = HitTest(IntPart(X), IntPart(Y));
    if (sizing_ || hit == -1) {
        // An item still pressed is let go, since MouseMove feeds a drag only while pressed_ is -1.
        const bool hadPressed = std::exchange(pressed_, -1) != -1;
        if (dragMode_ != kDragNone && ctrlMoveCancel) ctrlMoveCancel();
        pressX_ = IntPart(X);
        dragMode_ = sizing_ ? kDragResize : kDragMove;
        moveCount_ = 0;
        if (hadPressed) Changed();
        if (ctrlMoveStart) ctrlMoveStart(0, 0);
        return;
    }
    if (hit == pressed_) return;
    pressed_ = hit;
    Changed();
}

void PartBoxLogic::MouseMove(std::int32_t Button, std::int32_t /*Shift*/, double X, double Y) {
    const std::int32_t hit = HitTest(IntPart(X), IntPart(Y));
    if (hit != hover_) {
        hover_ = hit;
        Changed();
    }
    // Updated only with no button held, so the sizing pointer stays as it was throughout a drag.
    // At width 100 the zone starts at x 95.
    if (Button == 0) SetSizing(IntPart(X) >= width_ - kResizeZone);
    if ((Button & kLeftButton) != 0 && dragMode_ != kDragNone && pressed_ == -1) {
        ++moveCount_;
        // The first five moves are swallowed and the sixth is the first to reach the host. The
        // distance is counted from the press, not from the last move: pressed at 30 and now at
        // 42.7 gives 12.
        if (moveCount_ > 5) {
            moveCount_ = 6;  // stays above five however long the drag
            if (ctrlMoveUpdate) ctrlMoveUpdate(dragMode_, IntPart(X - pressX_));
        }
    }
}

void PartBoxLogic::MouseUp(std::int32_t Button, std::int32_t Shift, double X, double /*Y*/) {
    // Only the release of a pressed button keeps its click from the box; the
    // next release of any button is the box's again.
    suppressClick_ = false;
    if (Button == kLeftButton) {
        if (pressed_ == -1) {
            if (ctrlMoveEnd) ctrlMoveEnd(dragMode_, IntPart(X - pressX_));
        } else {
            suppressClick_ = true;
            // The item waits here for the tick; a second item clicked before then replaces it, and
            // only the later action runs.
            clicked_ = pressed_;
            pressed_ = -1;
            buttonTimer_ = true;
            Changed();
            if (ButtonTimer) ButtonTimer(true);
        }
    } else if (dragMode_ != kDragNone && ctrlMoveCancel) {
        ctrlMoveCancel();
    }
    lastButton_ = Button;
    lastShift_ = Shift;
}

void PartBoxLogic::Click() {
    if (suppressClick_) return;
    if (lastButton_ == kLeftButton) {
        if (ctrlClicked) ctrlClicked(lastShift_);
    } else if (lastButton_ == kRightButton) {
        if (ctrlRightClicked) ctrlRightClicked();
    }
}

void PartBoxLogic::Leave() {
    if (hover_ == -1) return;
    hover_ = -1;
    Changed();
}

void PartBoxLogic::ButtonTimerTick() {
    if (clicked_ == -1) return;
    buttonTimer_ = false;
    if (ButtonTimer) ButtonTimer(false);
    // Timer and code are cleared before the action runs, so a tick arriving while the action is
    // still busy, say with an open menu, does not start it again.
    const std::int32_t code = std::exchange(clicked_, -1);
    if (ItemAction) ItemAction(code);
}

// --- Looks ---------------------------------------------------------------------------

void PartBoxLogic::ctrlSelect() {
    if (PropertiesMode) return;
    selected_ = true;
    Changed();
}

void PartBoxLogic::ctrlUnSelect() {
    selected_ = false;
    Changed();
}

void PartBoxLogic::SetTemplate(bool Template) {
    template_ = Template;
    Changed();
}

void PartBoxLogic::Report(const std::string& UndoCaption) {
    if (ctrlDataChanged) ctrlDataChanged(block_, UndoCaption);
}

void PartBoxLogic::EndUpdateView() {
    // PropertiesMode is a plain field, so the flat look follows a change to it only from the next
    // UpdateView on.
    flat_ = PropertiesMode;
    Changed();
}

// --- Song key ------------------------------------------------------------------------

void PartBoxLogic::SetKey(std::int32_t Root, std::int32_t Mode) {
    keyRoot_ = Root;
    keyMode_ = Mode;
}

void PartBoxLogic::KeyChanged(std::int32_t Root, std::int32_t Mode) {
    const std::int32_t oldReference = SongKeyMajorRoot(keyRoot_, keyMode_);
    const std::int32_t newReference = SongKeyMajorRoot(Root, Mode);
    MCCtrlBlock b(block_.data());
    // Shifts the root by the distance between the two keys' reference roots: from 0 to 7, a root
    // of 9 becomes 16, pitch class 4. The stored key must still be the old one here.
    b.SetChordNote(static_cast<std::uint8_t>(Get_PitchClass(newReference + b.ChordNote() - oldReference)));
    keyRoot_ = Root;
    keyMode_ = Mode;
    RootMoved();
    Report("");
}

void PartBoxLogic::LoadChordsInKey() { inKey_ = ChordsInKey(keyRoot_, keyMode_); }

std::array<std::string, 7> PartBoxLogic::InKeyChordNames() const {
    std::array<std::string, 7> names;
    for (std::size_t i = 0; i < 7; ++i) names[i] = PartChordName(inKey_[i].first, inKey_[i].second);
    return names;
}

std::array<std::string, 7> PartBoxLogic::InKeyRootNames() const {
    std::array<std::string, 7> names;
    for (std::size_t i = 0; i < 7; ++i) names[i] = PartRootName(inKey_[i].first);
    return names;
}

std::int32_t PartBoxLogic::NoteMenuRoot(std::int32_t SelectedNote, std::int32_t SelectedChordType) const {
    if (SelectedNote == -1 && SelectedChordType == -1) return -1;
    // Without a chord type the note is a place in the in-key list; with one it is the root itself.
    // So 4 means the fifth in-key root or plain root 4.
    if (SelectedChordType == -1)
        return SelectedNote >= 0 && SelectedNote < 7 ? inKey_[static_cast<std::size_t>(SelectedNote)].first : -1;
    return SelectedNote >= 0 && SelectedNote < 12 ? SelectedNote : -1;
}

void PartBoxLogic::ChooseRoot(std::int32_t SelectedNote, std::int32_t SelectedChordType) {
    const std::int32_t root = NoteMenuRoot(SelectedNote, SelectedChordType);
    if (root == -1) return;
    MCCtrlBlock b(block_.data());
    b.SetChordType(0);
    b.SetChordNote(static_cast<std::uint8_t>(root));
    UpdateView();
    Report("");
}

// --- Layout --------------------------------------------------------------------------

void PartBoxLogic::Resize(std::int32_t Width, std::int32_t Height) {
    if (Width == width_ && Height == height_) return;
    width_ = Width;
    height_ = Height;
    // With a caption edge of 46, a box 46 wide is centred and one 45 wide is not.
    captionCentred_ = captionRight_ <= width_;
    Resized();
    Changed();
}

}  // namespace mvr
