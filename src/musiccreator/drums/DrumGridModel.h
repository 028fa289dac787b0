#pragma once
// The drum grid's model: the hits of one bar on six rows, the selection, the
// hit boxes' places and captions, and the geometry the drawn grid paints from.
// Coordinates are pixels of the grid's client area (W x H, 323 x 142 in the
// pattern editor); colours are 0x00BBGGRR values. Slots are numbered from 1
// (element 0 holds nothing); they only grow, and a new hit takes the lowest
// free slot. The boxes, made the first time their slot is used, are kept and
// hidden while the slot is free, and stay when LoadData makes fewer slots.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "musiccreator/engine/DrumPatternFile.h"

namespace mvr {

inline constexpr std::int32_t kDrumGridWidth = 323;
inline constexpr std::int32_t kDrumGridHeight = 142;
inline constexpr std::int32_t kDrumHitBoxWidth = 21;
inline constexpr std::int32_t kDrumHitBoxHeight = 15;
inline constexpr std::int32_t kDrumBeatLines = 17;  // lines 0..16, 16 steps
inline constexpr std::int32_t kDrumEndLine = 16;

// Colours of the drawn grid.
inline constexpr std::uint32_t kDrumGridDefaultBackColor = 0x8000000F;  // the system's button face
inline constexpr std::uint32_t kDrumEndZoneFill = 0xC0C0FF;
inline constexpr std::uint32_t kDrumEndZoneBorder = 0x000080;
inline constexpr std::uint32_t kDrumBeatLineColor = 0xC0C0C0;
inline constexpr std::uint32_t kDrumBarLineColor = 0x705050;  // lines 0, 4, 8, 12, 16
inline constexpr std::uint32_t kDrumHoverRowColor = 0xC00000;
inline constexpr std::uint32_t kDrumSeparatorColor = 0x000000;
inline constexpr std::uint32_t kDrumSelectedBoxColor = 0xFFFFFF;
inline constexpr std::uint32_t kDrumCaptionColor = 0x000000;
inline constexpr std::uint32_t kDrumHoverCaptionColor = 0xFF0000;
inline constexpr std::uint32_t kDrumSelectionRectColor = 0x404000;
inline constexpr std::uint32_t kDrumPlayLineColor = 0xFF0000;
inline constexpr std::uint32_t kDrumFrameColor = 0x000000;

// Back colours of the boxes of rows 1..6 (the seventh entry is not used).
inline constexpr std::array<std::uint32_t, 7> RowColors{0xDFDDD9, 0xAF927C, 0xB5C6AC, 0xFFDDF0,
                                                        0xFFC0C0, 0xA4F8FA, 0x000000};

// The caption of a box: "o1".."o5" for an optional hit, empty otherwise.
std::string DrumHitCaption(std::int32_t OptionalGroup);

struct DrumSelEntry {
    std::int16_t Selected = 0;     // -1 while selected
    std::uint32_t SavedColor = 0;  // the box's back colour when it was selected
};

struct DrumHitBox {
    bool Created = false;
    bool Visible = false;
    float Left = 0;  // Time / CurZoom
    float Top = 0;   // the row line's y minus half the box height
    std::string Caption;
    std::uint32_t BackColor = 0;
    std::uint64_t FrontOrder = 0;  // larger: brought to the front later
};

class DrumGridModel {
public:
    // Initialises as the grid does when made, reads the default properties and
    // takes the size.
    explicit DrumGridModel(std::int32_t Width = kDrumGridWidth, std::int32_t Height = kDrumGridHeight);

    // Public variables of the grid.
    std::int16_t TotalEvents = 0;
    std::int32_t totalstrings = 6;
    bool ControlLocked = false;
    std::int32_t StringsBorderSize = 1;
    std::int32_t CurZoom = 1;
    std::int32_t AlignMode = 0;

    // Properties kept by the host: reading them remembers the back colour for
    // UnselectControl and lays out the rows.
    void ReadProperties(std::uint32_t BackColorValue, std::uint32_t StringColorValue, bool EnabledValue);
    std::uint32_t BackColor() const { return backColor_; }
    std::uint32_t StringColor() const { return stringColor_; }
    bool Enabled() const { return enabled_; }
    void SetBackColor(std::uint32_t v);
    void SetStringColor(std::uint32_t v);
    void SetEnabled(bool v);
    // How many property changes the host has yet to store (cleared by the host).
    std::int32_t PropertyChanges = 0;

    // Size: the frame and end zone take it, then the beat grid is laid out.
    void Resize(std::int32_t Width, std::int32_t Height);
    std::int32_t Width() const { return w_; }
    std::int32_t Height() const { return h_; }

    // Row layout.
    void UpdateStrings();
    std::int32_t RowSpacing() const { return rowSpacing_; }
    // Rows laid out by the last UpdateStrings (totalstrings then).
    std::int32_t RowCount() const { return static_cast<std::int32_t>(rowY_.size()); }
    float RowY(std::int32_t Row) const { return rowY_.at(static_cast<std::size_t>(Row - 1)); }
    float SeparatorY(std::int32_t Row) const { return sepY_.at(static_cast<std::size_t>(Row - 1)); }
    // A row line's look; the hovered row (0: none) is drawn red and wider.
    std::uint32_t RowLineColor(std::int32_t Row, std::int32_t HoverRow) const;
    std::int32_t RowLineWidth(std::int32_t Row, std::int32_t HoverRow) const;

    // Beat grid.
    void DrawBeatGrid();
    float BeatStep() const;
    float BeatLineX(std::int32_t Line) const;  // 0..16
    static std::uint32_t BeatLineColor(std::int32_t Line);
    static std::int32_t BeatLineWidth(std::int32_t Line);
    float EndZoneLeft() const { return endZoneLeft_; }
    std::int32_t EndMarkerX() const;  // the end zone's left edge, rounded
    std::int32_t FrameBorderWidth() const { return frameBorderWidth_; }
    bool ControlMarked() const { return controlMarked_; }

    // Play position line.
    void SetPlayPosLine(float Fraction);
    void HidePlayPosLine() { playLineVisible_ = false; }
    bool PlayLineVisible() const { return playLineVisible_; }
    std::int32_t PlayLineX() const { return playLineX_; }

    // Slots 1..TotalEvents.
    const DrumHit& Hit(std::int32_t Slot) const { return hits_.at(static_cast<std::size_t>(Slot)); }
    const DrumSelEntry& Selection(std::int32_t Slot) const { return sel_.at(static_cast<std::size_t>(Slot)); }
    bool IsUsed(std::int32_t Slot) const { return Hit(Slot).Row != 0; }
    bool IsSelected(std::int32_t Slot) const { return Selection(Slot).Selected != 0; }
    // Boxes 1..BoxCount() (may exceed TotalEvents after LoadData).
    std::int32_t BoxCount() const { return static_cast<std::int32_t>(boxes_.size()) - 1; }
    const DrumHitBox& Box(std::int32_t Slot) const { return boxes_.at(static_cast<std::size_t>(Slot)); }

    // Places a new hit at pixel x (0 when negative); returns its slot, or 0 (and
    // nothing placed) for a row not laid out or a group outside 0..5.
    std::int32_t AddNewEvent(std::int32_t Xpos, std::int32_t OptionalGroup, std::int32_t Row);
    void DeleteEvent(std::int32_t Slot);
    void DeleteAllEvents();
    void DeleteSelectedEvents();
    void DeleteEventsBeforeTime(std::int32_t WorkTime);
    // The slot's Time; its box stays where it is.
    void SetEventStime(std::int32_t Slot, std::int32_t Time);
    void SetEventVolume(std::int32_t Slot, std::uint8_t Volume);
    // Edits of a used slot: the box moves DeltaX pixels and the Time grows by
    // DeltaX x CurZoom; a row move takes the box by the row lines' spacing and
    // gives it (or, while selected, its SavedColor) the new row's colour; a
    // group sets the caption. Moves that leave the rows or groups do nothing.
    void MoveEventTime(std::int32_t Slot, float DeltaX);
    void MoveEventRow(std::int32_t Slot, std::int32_t DeltaRows);
    void SetEventGroup(std::int32_t Slot, std::int32_t OptionalGroup);

    // Selection of used slots: selecting keeps the box's colour in SavedColor
    // and paints it white; unselecting gives it back.
    void SelectEvent(std::int32_t Slot);
    void UnselectEvent(std::int32_t Slot);
    void ClearSelection();
    void SelectControl();
    void UnselectControl();
    void EnableMuteButton() {}
    void DisableMuteButton() {}

    void UpdateZoom(std::int32_t zoomfactor);
    void UpdateDelayLine(float newX);
    void ResizeLeft(std::int32_t newsize);
    void ResizeRight(std::int32_t newsize);

    // The temporary event file: the hits left of the end marker in time order;
    // false when it cannot be written.
    bool SaveData(const std::string& FileName);
    // Replaces the hits with the file's hits (Time x E / P); false when the file
    // cannot be read, which loads no hits.
    bool LoadData(const std::string& FileName);

    // The drum clipboard file the main window keeps open: the selected hits in
    // slot order; paste puts the hits read at the bar's start, selected.
    bool CopytoClipboard();
    void PasteFromClipboard();

    // The selection sort of SaveData over 1-based positions 1..k (entry 0 unused):
    // ties keep no order (38, 38, 19 in slots 1, 2, 3 come out as 3, 2, 1).
    static void SortHitsByTime(std::vector<std::int32_t>& Times, std::vector<std::int32_t>& Slots);

private:
    DrumHitBox& BoxOf(std::int32_t Slot);
    void PlaceBox(std::int32_t Slot);
    void BringToFront(DrumHitBox& Box) { Box.FrontOrder = ++frontCounter_; }
    void ResizeSlots(std::size_t Slots);

    std::int32_t w_ = 0;
    std::int32_t h_ = 0;
    std::uint32_t backColor_ = kDrumGridDefaultBackColor;
    std::uint32_t storedBackColor_ = kDrumGridDefaultBackColor;
    std::uint32_t stringColor_ = 0;
    bool enabled_ = false;
    std::int32_t rowSpacing_ = 0;
    std::vector<float> rowY_;  // entry r - 1: row line r
    std::vector<float> sepY_;  // entry r - 1: row separator r
    float endZoneLeft_ = 0;
    std::int32_t frameBorderWidth_ = 1;
    bool controlMarked_ = false;
    bool playLineVisible_ = false;
    std::int32_t playLineX_ = 0;
    std::uint64_t frontCounter_ = 0;
    std::int32_t freeFrom_ = 1;  // every slot below this one is used
    std::vector<DrumHit> hits_;
    std::vector<DrumSelEntry> sel_;
    std::vector<DrumHitBox> boxes_;
};

}  // namespace mvr
