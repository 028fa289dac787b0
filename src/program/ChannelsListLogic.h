#pragma once
// What the drawn channel list decides, without its window: the parts of each
// visible row (places, colours, texts), the row under the pointer, the press,
// move and release of a drag, what a click, a double click and a right click
// mean, the two menus, the rename box and the row controls' messages. The
// window paints the parts and forwards the user's acts; the list itself is the
// project's ChannelsListModel, which the window redraws whenever it changes.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/ChannelsListModel.h"
#include "program/MsgManager.h"

namespace mvr {

struct ListRect {
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    bool operator==(const ListRect&) const = default;
};
struct ListRgb {
    std::int32_t r = 0, g = 0, b = 0;
    bool operator==(const ListRgb&) const = default;
};

// The colour table: slots 0..11 (slots 12..20 stay black).
const std::array<ListRgb, 21>& ListColorTable();

// Everything one visible row shows. Places are in the list's pixels.
struct ChannelsListRowParts {
    std::int32_t Row = 0;
    bool Visible = false;        // the row shows an entry (and is not hidden by a drag)
    std::int32_t EntryI = -1;    // Row + ScrollOffset
    std::int32_t ChannelID = 0;
    std::int32_t ColorIndex = 0;  // the row's colour by the kind of its channel
    ListRect Frame, Background, NameBar, NumberBox, Number, Name, Solo, Mute, VolLabel, VolBar, Marker, PatchLabel,
        Patch, Selection;
    ListRgb BackgroundFill, NameBarFill, FrameBorder;
    // The gradient band: line k at x = 2k, 2 pixels wide, from the row's top to
    // 5 pixels above the next row's top.
    std::array<ListRgb, 16> Gradient{};
    std::int32_t GradientHeight = 0;
    ListRgb SoloFill, MuteFill;
    ListRgb BarStart, BarEnd;
    std::int32_t Vol = 0;
    bool SelectionShown = false, MarkerShown = false;
    std::string NumberText, NameText, PatchLabelText, PatchText;
    bool PatchShown = false, PatchEnabled = false;
};

// The items of the add menu, by index ("Use template..." 0, the styles 2..6, "Audio Channel" 8).
inline constexpr int kAddMenuItems = 9;
const char* AddMenuText(int Index);
// The row menu's items.
enum class RowMenuItem { EventsEditor, Properties, VolMap, PanMap, Delete, ViewEventList };

class ChannelsListLogic {
public:
    explicit ChannelsListLogic(ChannelsListModel& List);

    ChannelsListModel& List;

    // Sends a message (the dispatcher unless a test records them).
    std::function<std::int32_t(std::int32_t Code, const std::vector<MsgArg>& Args)> Send;
    // The control's events, and the wizard that "Use template..." opens (none: nothing).
    std::function<void(std::int32_t ID)> ChannelClicked, ChannelDblClicked, UpdatePropertiesWindow;
    std::function<void()> ShowAddChannelTemplate;
    // The patch picker for a row's channel: its ID, drum kits (output 9), the patch to preselect.
    std::function<void(std::int32_t ChannelID, bool Drums, std::int32_t Patch)> ShowPatchPicker;

    // --- Rows --------------------------------------------------------------------------
    static constexpr std::int32_t kPitch = ChannelsListModel::kRowPitch;
    static constexpr std::int32_t kFrameHeight = ChannelsListModel::kRowFrameHeight;
    // The parts of visible row Row (0 .. VisibleRows - 1).
    ChannelsListRowParts RowParts(std::int32_t Row) const;
    // The visible row whose frame holds y (the gap belongs to none); -1.
    std::int32_t RowAt(float y) const;

    // --- Mouse -------------------------------------------------------------------------
    // Buttons: 1 left, 2 right.
    void MouseDown(std::int32_t Button, float y);
    void MouseMove(std::int32_t Buttons, float y);
    void MouseUp(std::int32_t Button, float y);
    // The click after a release. Returns what pops up.
    enum class Popup { None, AddMenu, RowMenu };
    Popup Click();
    void DblClick();
    // What the last right click's menu offers.
    bool AddMenuEnabled = true;
    bool DeleteEnabled = true;
    bool ViewEventListVisible = false;

    // The drag: DragRow holds kNoDrag outside one.
    static constexpr std::int32_t kNoDrag = -1;
    std::int32_t DragEntryI = -1, DragRow = kNoDrag, DragStartRow = kNoDrag, DragMaxRow = 0;
    bool DragAtEnd = false;
    bool DragMoved() const { return DragRow != kNoDrag && DragRow != DragStartRow; }
    // The placeholder (at the start row, in the dragged entry's colour) and the
    // drop marker with "Move Here" while a drag moved.
    bool PlaceholderShown() const { return DragMoved(); }
    ListRect PlaceholderRect() const;
    ListRgb PlaceholderFill() const;
    ListRect DropMarkerRect() const;
    std::int32_t LastMouseButton = 0;
    bool ClickValid = false;

    // --- Menus -------------------------------------------------------------------------
    void AddMenuClick(int Index);
    void RowMenuClick(RowMenuItem Item);
    // Deleting the menu's entry: warns for a Music Creator channel, asks, records
    // the step "Delete channel" and sends the message.
    void DeleteChannel();

    // --- Row controls ------------------------------------------------------------------
    void MuteClicked(std::int32_t Row);
    void SoloClicked(std::int32_t Row);
    // The volume bar released after a change with value v (0..100).
    void VolumeReleased(std::int32_t Row, std::int32_t v);
    void PatchClicked(std::int32_t Row);

    // --- Rename ------------------------------------------------------------------------
    // Opens the box on row Row's name: the text it shows; false when the row shows no entry.
    bool BeginRename(std::int32_t Row, std::string& Text);
    bool Renaming() const { return renaming_; }
    std::int32_t RenameChannelID() const { return renameID_; }
    // Enter: renames the channel the box was opened on.
    void RenameEnter(const std::string& Text);
    // Escape, focus loss or a scroll: the edit ends, nothing is sent.
    void RenameCancel();

private:
    const ChannelsListEntry* EntryOfRow(std::int32_t Row) const;
    void Emit(const std::function<void(std::int32_t)>& f, std::int32_t ID) const;
    bool renaming_ = false;
    std::int32_t renameID_ = 0;
};

}  // namespace mvr
