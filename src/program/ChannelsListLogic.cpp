/*
 * Works out what each row of the channel list shows and turns mouse, menu and row input into
 * messages and callbacks. A row is a screen position; adding List.ScrollOffset gives its entry,
 * and EntryOfRow rejects rows without an entry in use. A drag runs through MouseDown, MouseMove
 * and MouseUp. The release also stores the button, position and validity that Click and DblClick
 * read, so these must follow it. Click leaves the chosen entry in List.MenuEntryI, from which
 * RowMenuClick and DeleteChannel take it later.
 */
#include "program/ChannelsListLogic.h"

#include <algorithm>
#include <cmath>

#include "base/Settings.h"
#include "base/TextRoutines.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/UndoPush.h"
#include "output/midiapi.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"

namespace mvr {

namespace {

constexpr std::int16_t kStylePiano = 4, kStyleClean = 1, kStyleDistorted = 2, kStyleBass = 3;
// Outputs count from 0, so 9 is MIDI channel 10, the percussion channel of General MIDI.
constexpr std::int16_t kDrumOutput = 9;

// Shifts the three components by the same amount and holds them in 0..255: 190 + 64 gives 254,
// while black shifted by -40 stays black.
ListRgb Add(const ListRgb& c, std::int32_t d) {
    const auto f = [d](std::int32_t v) { return std::clamp(v + d, 0, 255); };
    return {f(c.r), f(c.g), f(c.b)};
}

ListRect At(std::int32_t top, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    return {x, top + y, w, h};
}

}  // namespace

const std::array<ListRgb, 21>& ListColorTable() {
    static const std::array<ListRgb, 21> table = {
        ListRgb{160, 162, 170}, {155, 160, 190}, {160, 190, 160}, {190, 160, 160}, {160, 190, 190}, {141, 115, 109},
        {170, 165, 160},        {130, 130, 150}, {130, 150, 130}, {150, 130, 130}, {130, 150, 150}, {150, 150, 130},
    };
    return table;
}

// The position in this array is the index AddMenuClick switches on, so inserting a line means
// renumbering the cases there. The "-" lines at 1 and 7 have no case. An index outside the menu
// gives an empty string.
const char* AddMenuText(int Index) {
    static const char* const texts[kAddMenuItems] = {"Use template...",
                                                      "-",
                                                      "Piano style (default)",
                                                      "Clean guitar style",
                                                      "Distorted guitar style",
                                                      "Bass guitar style",
                                                      "Drums",
                                                      "-",
                                                      "Audio Channel"};
    return Index >= 0 && Index < kAddMenuItems ? texts[Index] : "";
}

ChannelsListLogic::ChannelsListLogic(ChannelsListModel& List) : List(List) {
    // The default sender pads the list with empty MsgArg values up to the eight that are passed
    // on, so callers may give fewer; a ninth would be dropped.
    Send = [](std::int32_t Code, const std::vector<MsgArg>& a) {
        const auto arg = [&a](std::size_t i) { return i < a.size() ? a[i] : MsgArg(); };
        return SendMsg(Code, arg(0), arg(1), arg(2), arg(3), arg(4), arg(5), arg(6), arg(7));
    };
}

void ChannelsListLogic::Emit(const std::function<void(std::int32_t)>& f, std::int32_t ID) const {
    if (f) f(ID);
}

// Row 2 with a ScrollOffset of 5 is entry 7. Null means a negative row, an index outside the table
// or an unused entry. VisibleRows is not tested here, so RowParts and RowAt do that themselves.
const ChannelsListEntry* ChannelsListLogic::EntryOfRow(std::int32_t Row) const {
    const std::int32_t i = Row + List.ScrollOffset;
    if (Row < 0 || i < 0 || i >= kChannelsListEntries) return nullptr;
    const ChannelsListEntry& e = List.Entries[static_cast<std::size_t>(i)];
    return e.InUse != 0 ? &e : nullptr;
}

ChannelsListRowParts ChannelsListLogic::RowParts(std::int32_t Row) const {
    ChannelsListRowParts p;
    p.Row = Row;
    const std::int32_t top = Row * kPitch;
    // The places are filled in before the row is known to show anything, so a hidden row still
    // returns its geometry, with Visible false.
    p.Frame = At(top, 0, 0, 205, kFrameHeight);
    p.Background = p.Frame;
    p.NumberBox = At(top, 2, 4, 25, 20);
    p.Number = At(top, 4, 4, 21, 21);
    p.NameBar = At(top, 1, 2, 202, 14);
    p.Name = At(top, 32, 2, 130, 13);
    p.Solo = At(top, 172, 3, 13, 12);
    p.Mute = At(top, 188, 3, 13, 12);
    p.VolLabel = At(top, 32, 22, 37, 13);
    p.VolBar = At(top, 56, 22, 125, 13);
    p.Marker = At(top, 184, 22, 15, 13);
    p.PatchLabel = At(top, 3, 38, 31, 13);
    p.Patch = At(top, 37, 39, 144, 13);
    p.Selection = At(top, 0, -2, 207, 60);
    p.GradientHeight = kPitch - 5;
    p.EntryI = Row + List.ScrollOffset;
    const ChannelsListEntry* e = Row < List.VisibleRows ? EntryOfRow(Row) : nullptr;
    // While a drag moved, its start row and the row under the pointer are hidden.
    const bool draggedAway = DragMoved() && (Row == DragStartRow || Row == DragRow);
    if (!e || draggedAway) return p;
    p.Visible = true;
    p.ChannelID = e->ChannelID;

    // The row's colour by the kind of its channel; an entry of no channel is
    // coloured as a MIDI channel.
    const std::int32_t slot = GetChannelIndex(e->ChannelID);
    const ChannelRecord* r = slot >= 0 ? &ChannelTable[static_cast<std::size_t>(slot)] : nullptr;
    const bool audio = r && IsAudioChannel(*r);
    // The order of the tests decides: the selected channel takes these colours even if it is a
    // Music Creator or audio channel. The patch texts below depend on audio alone, so a selected
    // audio channel still shows "--".
    if (r && e->ChannelID == CurrentPropertiesChannelID()) {
        p.ColorIndex = 2;
        p.BarStart = {0, 112, 0};
        p.BarEnd = {192, 255, 192};
        p.SelectionShown = p.MarkerShown = true;
    } else if (r && r->IsMCChannel != 0) {
        p.ColorIndex = 6;
        p.BarStart = {99, 105, 114};
        p.BarEnd = {224, 216, 180};
    } else if (audio) {
        p.ColorIndex = 0;
        p.BarStart = {192, 192, 208};
        p.BarEnd = {255, 255, 255};
    } else {
        // Capped at the table's last slot, so a larger setting gives black instead of an index
        // past the end.
        p.ColorIndex = std::min<std::int32_t>(List.SingleColorBackground, 20);
        p.BarStart = {124, 146, 175};
        p.BarEnd = {255, 255, 255};
    }
    const ListRgb base = ListColorTable()[static_cast<std::size_t>(p.ColorIndex)];
    p.BackgroundFill = Add(base, 64);
    p.NameBarFill = Add(base, 10);
    p.FrameBorder = Add(base, -40);
    // Sixteen steps from the base colour to base + 64, rounded to the nearest whole number: k = 1
    // adds 4 (from 4.27), k = 8 adds 34 (from 34.13) and k = 15 adds 64. The last step equals
    // BackgroundFill, so the band runs into the background without an edge.
    for (int k = 0; k < 16; ++k)
        p.Gradient[static_cast<std::size_t>(k)] = Add(base, static_cast<std::int32_t>(std::nearbyint(k * 64.0 / 15.0)));

    p.NumberText = std::to_string(p.EntryI);
    p.NameText = text::TrimBlanks(e->ChannelName);
    p.Vol = e->Vol;
    p.MuteFill = e->Muted != 0 ? ListRgb{192, 255, 192} : ListRgb{224, 224, 224};
    p.SoloFill = e->Solo != 0 ? ListRgb{255, 255, 192} : ListRgb{224, 224, 224};
    if (audio) {
        p.PatchText = "--";
        p.PatchLabelText = "Audio channel";
    } else {
        p.PatchText = r ? GetPatchNameWithNumber(e->ChannelID) : std::string();
        p.PatchShown = p.PatchEnabled = true;
        p.PatchLabelText = "Patch:";
    }
    return p;
}

std::int32_t ChannelsListLogic::RowAt(float y) const {
    // Both edges of the frame count as inside. Rows without a used entry are passed over, so a
    // point on an empty row gives -1 just like one in a gap.
    for (std::int32_t r = 0; r < List.VisibleRows; ++r) {
        const float top = static_cast<float>(r * kPitch);
        if (EntryOfRow(r) && top <= y && y <= top + static_cast<float>(kFrameHeight)) return r;
    }
    return -1;
}

// --- Mouse -----------------------------------------------------------------------------

void ChannelsListLogic::MouseDown(std::int32_t Button, float y) {
    if (Button != 1) return;
    // A left press first forgets an earlier drag, so a press beside the rows leaves DragRow at
    // kNoDrag and the following move and release drag nothing.
    DragRow = DragStartRow = kNoDrag;
    DragEntryI = -1;
    const std::int32_t r = RowAt(y);
    if (r < 0) return;
    DragEntryI = r + List.ScrollOffset;
    DragRow = DragStartRow = r;
    // With 8 visible rows, no scroll and LastUsedI 3, the test is 3 < 7 and DragMaxRow becomes 4.
    // With LastUsedI 9 and ScrollOffset 2 it is 7 < 7, so no free row is in view and DragMaxRow is
    // 7.
    if (List.LastUsedI - List.ScrollOffset < List.VisibleRows - 1) {
        DragMaxRow = List.LastUsedI - List.ScrollOffset + 1;  // the free row after the last entry
        DragAtEnd = false;
    } else {
        DragMaxRow = List.VisibleRows - 1;
        DragAtEnd = true;
    }
}

void ChannelsListLogic::MouseMove(std::int32_t Buttons, float y) {
    // Buttons is a bit mask here, not the button number that MouseDown and MouseUp take.
    if ((Buttons & 1) == 0 || DragRow == kNoDrag) return;
    // RowAt would not do, because it passes over empty rows and the free row after the last entry
    // must be a possible target. In a gap or outside the rows DragRow keeps its last value.
    for (std::int32_t n = 0; n <= DragMaxRow; ++n) {
        const float top = static_cast<float>(n * kPitch);
        if (top <= y && y <= top + static_cast<float>(kFrameHeight)) {
            DragRow = n;
            return;
        }
    }
}

void ChannelsListLogic::MouseUp(std::int32_t Button, float y) {
    // Stored before the early return, so right clicks and releases without a drag also reach Click
    // with fresh values.
    LastMouseButton = Button;
    List.LastMouseY = y;
    ClickValid = true;
    if (Button != 1 || DragRow == kNoDrag) return;
    if (DragRow != DragStartRow) ClickValid = false;
    // The drag is closed before DropEntry runs, so a redraw during that call finds no rows hidden
    // by it. The call is also made when the row did not change.
    const std::int32_t entry = DragEntryI, row = DragRow;
    DragRow = DragStartRow = kNoDrag;
    DragEntryI = -1;
    List.DropEntry(entry, row);
}

ListRect ChannelsListLogic::PlaceholderRect() const { return {0, DragStartRow * kPitch, 205, kFrameHeight}; }

ListRgb ChannelsListLogic::PlaceholderFill() const {
    // Without a dragged entry the fill is black; a colour number past the table falls back to slot
    // 0.
    if (DragEntryI < 0 || DragEntryI >= kChannelsListEntries) return {};
    const std::uint8_t c = List.Entries[static_cast<std::size_t>(DragEntryI)].CtrlColor;
    return ListColorTable()[c < 21 ? c : 0];
}

ListRect ChannelsListLogic::DropMarkerRect() const { return {0, DragRow * kPitch, 205, kFrameHeight}; }

// A right click on a row picks the row menu; elsewhere it picks the add menu, unless the program
// is busy. A left click reports the row's channel and pops up nothing.
ChannelsListLogic::Popup ChannelsListLogic::Click() {
    if (!ClickValid) return Popup::None;
    const std::int32_t r = RowAt(List.LastMouseY);
    if (LastMouseButton == 2) {
        AddMenuEnabled = List.CanAddChannel;
        if (r >= 0) {
            List.MenuEntryI = r + List.ScrollOffset;
            DeleteEnabled = !IsBusy();
            ViewEventListVisible = IsDebugMode();
            return Popup::RowMenu;
        }
        return IsBusy() ? Popup::None : Popup::AddMenu;
    }
    if (LastMouseButton == 1 && r >= 0) {
        List.MenuEntryI = r + List.ScrollOffset;
        Emit(ChannelClicked, List.Entries[static_cast<std::size_t>(List.MenuEntryI)].ChannelID);
    }
    return Popup::None;
}

void ChannelsListLogic::DblClick() {
    if (!ClickValid || LastMouseButton != 1) return;
    const std::int32_t r = RowAt(List.LastMouseY);
    if (r < 0) return;
    List.MenuEntryI = r + List.ScrollOffset;
    Emit(ChannelDblClicked, List.Entries[static_cast<std::size_t>(List.MenuEntryI)].ChannelID);
}

// --- Menus -----------------------------------------------------------------------------

void ChannelsListLogic::AddMenuClick(int Index) {
    // The audio flag goes first, the style fifth and the output seventh. The drum item is the one
    // that names an output; it shares the piano style.
    const auto add = [this](bool audio, std::int16_t style, MsgArg output) {
        Send(Msg_AddChannel, {audio, false, false, MsgArg(), style, MsgArg(), std::move(output), MsgArg()});
    };
    switch (Index) {
    case 0:
        if (ShowAddChannelTemplate) ShowAddChannelTemplate();
        break;
    case 2: add(false, kStylePiano, MsgArg()); break;
    case 3: add(false, kStyleClean, MsgArg()); break;
    case 4: {
        std::string message;
        if (!CheckStyleChannelLimit(static_cast<std::uint8_t>(kStyleDistorted), message)) {
            ui::ShowError(message);
            return;
        }
        add(false, kStyleDistorted, MsgArg());
        break;
    }
    case 5: add(false, kStyleBass, MsgArg()); break;
    case 6: add(false, kStylePiano, kDrumOutput); break;
    case 8:
        if (Global_MidiSetup_OutDevice != DirectXDeviceID) {
            ui::ShowWarning("Audio channels are only available when using DirectX\r\n"
                            "as Output device (Options->Output device Setup)");
            return;
        }
        add(true, 0, MsgArg());
        break;
    default: break;
    }
}

void ChannelsListLogic::RowMenuClick(RowMenuItem Item) {
    // The entry is tested again here, so a choice made after the entry fell out of use does
    // nothing.
    if (List.MenuEntryI < 0 || List.MenuEntryI >= kChannelsListEntries) return;
    const ChannelsListEntry& e = List.Entries[static_cast<std::size_t>(List.MenuEntryI)];
    if (e.InUse == 0) return;
    const std::int32_t id = e.ChannelID;
    const std::int32_t slot = GetChannelIndex(id);
    switch (Item) {
    case RowMenuItem::EventsEditor: ShowChannelEditor(id); return;
    case RowMenuItem::Properties: Emit(UpdatePropertiesWindow, id); return;
    case RowMenuItem::Delete: DeleteChannel(); return;
    case RowMenuItem::ViewEventList:
        if (slot >= 0 && ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass)
            ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass->Dbg_PrintEventList();
        return;
    case RowMenuItem::VolMap:
    case RowMenuItem::PanMap: {
        if (slot < 0) return;
        const bool vol = Item == RowMenuItem::VolMap;
        const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
        if (IsAudioChannel(r)) {
            Send(Msg_OpenChannelMap, {GetChannelIndexEx(id, false), static_cast<std::int16_t>(vol ? 0 : 1)});
        } else {
            // These maps are opened by output, and the second message then shows the chosen
            // channel in the map, so the open has to come first.
            const std::int32_t output = r.OutputIndex;
            Send(vol ? Msg_OpenVolumeMap : Msg_OpenPanMap, {output});
            Send(vol ? Msg_ShowChannelInVolumeMap : Msg_ShowChannelInPanMap, {output, id});
        }
        return;
    }
    }
}

void ChannelsListLogic::DeleteChannel() {
    if (List.MenuEntryI < 0 || List.MenuEntryI >= kChannelsListEntries) return;
    const ChannelsListEntry& e = List.Entries[static_cast<std::size_t>(List.MenuEntryI)];
    if (e.InUse == 0) return;
    const std::int32_t id = e.ChannelID;
    const std::int32_t slot = GetChannelIndex(id);
    if (slot < 0) return;
    if (ChannelTable[static_cast<std::size_t>(slot)].IsMCChannel != 0) {
        ui::ShowWarning("You can only delete this channel \r\nthrough the Music creator window");
        return;
    }
    // Titled with the name as the list shows it, not its stored width of blanks.
    if (ui::MsgBox("Delete this channel ?", ui::Buttons::YesNo, ui::Icon::Question, text::TrimBlanks(e.ChannelName)) !=
        ui::Answer::Yes)
        return;
    // The undo step is recorded while the channel still exists, and a failed push ends the command
    // before anything is deleted. The push takes the slot, the message takes the ID.
    if (!UndoPush(UndoPushKind::Item, "Delete channel", slot, UndoKind_ChannelRemoved)) return;
    Send(Msg_DeleteChannel, {id});
}

// --- Row controls ----------------------------------------------------------------------

void ChannelsListLogic::MuteClicked(std::int32_t Row) {
    if (const ChannelsListEntry* e = EntryOfRow(Row)) Send(Msg_MuteToggle, {e->ChannelID});
}

void ChannelsListLogic::SoloClicked(std::int32_t Row) {
    if (const ChannelsListEntry* e = EntryOfRow(Row)) Send(Msg_SoloToggle, {e->ChannelID});
}

void ChannelsListLogic::VolumeReleased(std::int32_t Row, std::int32_t v) {
    const std::int32_t i = Row + List.ScrollOffset;
    if (!EntryOfRow(Row)) return;
    ChannelsListEntry& e = List.Entries[static_cast<std::size_t>(i)];
    e.Vol = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
    // Percent becomes the 0..127 MIDI range: 50 gives 63.5 and 100 gives 127. The fraction is kept
    // in the message, while the entry above stores the percent itself.
    Send(Msg_SetChannelVolume, {e.ChannelID, static_cast<double>(v) * 1.27});
}

void ChannelsListLogic::PatchClicked(std::int32_t Row) {
    const ChannelsListEntry* e = EntryOfRow(Row);
    // The picker stays shut for an empty row, a busy program, an ID without a slot and an audio
    // channel, which has no patch.
    if (!e || IsBusy()) return;
    const std::int32_t slot = GetChannelIndex(e->ChannelID);
    if (slot < 0) return;
    const ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
    if (IsAudioChannel(r)) return;
    if (ShowPatchPicker) ShowPatchPicker(e->ChannelID, r.OutputIndex == kDrumOutput, r.Patch);
}

// --- Rename ----------------------------------------------------------------------------

bool ChannelsListLogic::BeginRename(std::int32_t Row, std::string& Text) {
    const ChannelsListEntry* e = EntryOfRow(Row);
    if (!e) return false;
    renaming_ = true;
    // The ID is kept rather than the row, so the name still goes to the same channel if the list
    // scrolls or is reordered while the box is open.
    renameID_ = e->ChannelID;
    Text = text::TrimBlanks(e->ChannelName);
    return true;
}

void ChannelsListLogic::RenameEnter(const std::string& Text) {
    if (!renaming_) return;
    // Ended before the send, so a repeated Enter, or a cancel that comes during the send, has
    // nothing left to act on.
    renaming_ = false;
    Send(Msg_SetChannelName, {renameID_, Text});
}

void ChannelsListLogic::RenameCancel() { renaming_ = false; }

}  // namespace mvr
