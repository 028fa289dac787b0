/*
 * Binds output channels to loaded instruments by editing the global OutputChannels table in place,
 * while Rows mirrors it for display. ClickOn prepares the menu for a row and leaves its items in
 * UnloadItem and InstrumentItems, which OutputCommand then acts on, so the click has to come
 * first. OutputsAtOpen keeps the table as it was at construction; BindingsChanged and
 * ShareNewBindingsFX measure the edits against it. OutputCommand and NewVSTiCommand answer with an
 * error text, or an empty string when there is nothing to report.
 */
#include "vst/MidiOutChannelSelectLogic.h"

#include <cmath>

#include "base/TextRoutines.h"
#include "model/GlobalChannelsManager.h"
#include "model/UndoModule.h"
#include "output/OutputFX.h"

namespace mvr {
namespace {

OutputChannelRecord& Out(std::int32_t Output) { return OutputChannels[static_cast<std::size_t>(Output)]; }

bool BoundTo(const OutputChannelRecord& r, const std::string& Key) { return r.IsVSTi != 0 && r.VSTiKey == Key; }

// Strips spaces only. For two spaces, Lead 1 and one more space, the first kept position is 2 and
// the last is 7, so 6 characters remain; text of spaces alone gives an empty string.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string DefaultName(std::int32_t Output) { return "Channel " + std::to_string(Output + 1); }

// Copies items of a menu model into a popup's items from `first` on, making
// the items that are missing.
void CopyItems(const std::vector<VSTMenuItem>& from, std::size_t skip, std::vector<VSTMenuItem>& into) {
    for (std::size_t i = skip; i < from.size(); ++i) {
        const std::size_t at = i - skip;
        if (at >= into.size()) into.resize(at + 1);
        into[at] = from[i];
    }
}

}  // namespace

MidiOutChannelSelectLogic::MidiOutChannelSelectLogic() {
    // Copied before any edit, since this is the state later changes are measured against.
    OutputsAtOpen = OutputChannels;
    if (VSTMenuModels* menus = VSTInstrumentHooks().Menus) CopyItems(menus->mnuVstLoadInst(), 0, NewVSTiItems);
    Fill_OutputList();
}

std::string MidiOutChannelSelectLogic::Get_VSTiName(const std::string& Key) {
    VSTInstrumentHost* host = VSTInstrumentHooks().Host;
    if (!host) return {};
    const auto instrument = host->LoadedInstrument(Key);
    return instrument ? instrument->Name : std::string();
}

void MidiOutChannelSelectLogic::Fill_OutputList() {
    for (std::int32_t o = 0; o < kOutputChannelCount; ++o) {
        const OutputChannelRecord& r = Out(o);
        OutputListRow& row = Rows[static_cast<std::size_t>(o)];
        row.Name = r.Name;
        if (r.IsVSTi != 0) {
            row.Output = Get_VSTiName(r.VSTiKey);
            row.Channel = std::to_string(r.VSTiMidiChannel + 1);
        } else {
            row.Output = r.IsDrums != 0 ? "Drums" : "-";
            row.Channel.clear();
        }
        row.UsedBy.clear();
        for (int s = 0; s < kUserChannelSlots; ++s) {
            const ChannelRecord& c = ChannelTable[static_cast<std::size_t>(s)];
            if (!ChannelSlotInUse(s) || IsAudioChannel(c) || c.OutputIndex != o) continue;
            if (!row.UsedBy.empty()) row.UsedBy += "; ";
            row.UsedBy += Trimmed(c.Name);
        }
    }
}

std::int32_t MidiOutChannelSelectLogic::ColumnAt(std::int32_t X,
                                                 const std::vector<std::pair<std::int32_t, std::int32_t>>& Columns) {
    // A column is a left edge and a width, both ends included, and the first match wins: with (0,
    // 100) and (100, 50), X 100 gives 1, X 101 gives 2 and X 151 gives -1.
    for (std::size_t i = 0; i < Columns.size(); ++i)
        if (X >= Columns[i].first && X <= Columns[i].first + Columns[i].second) return static_cast<std::int32_t>(i) + 1;
    return -1;
}

// Returns the column whose menu is to open, or 0 for none; the drum output gets no menu.
std::int32_t MidiOutChannelSelectLogic::ClickOn(std::int32_t Output, std::int32_t Column) {
    if (Output < 0 || Output >= kOutputChannelCount || Output == kDrumOutput) return 0;
    const OutputChannelRecord& r = Out(Output);
    if (Column == kColumnOutput) {
        // The loaded instruments, from the third item of the main window's menu on.
        if (VSTMenuModels* menus = VSTInstrumentHooks().Menus) CopyItems(menus->mnuVSTInst(), 2, InstrumentItems);
        // Reset on each click in this column so that an output without an instrument leaves Tag
        // empty, which OutputCommand takes as nothing to unload.
        UnloadItem = VSTMenuItem{"Unload VSTi ()", std::string(), false, true};
        if (r.IsVSTi != 0 && !r.VSTiKey.empty()) {
            const std::string name = Get_VSTiName(r.VSTiKey);
            UnloadItem.Caption = "Unload " + name;
            UnloadItem.Tag = r.VSTiKey;
            VSTInstrumentHost* host = VSTInstrumentHooks().Host;
            UnloadItem.Visible = host && host->LoadedInstrument(r.VSTiKey).has_value();
        }
        return kColumnOutput;
    }
    if (Column == kColumnChannel) {
        if (r.IsVSTi == 0) return 0;
        // Channels taken by other outputs of the same instrument are disabled; this output's own
        // stays enabled. If outputs 1 and 2 hold channels 0 and 1, a click on output 1 disables
        // only channel 1.
        MidiChannelsEnabled.fill(true);
        for (std::int32_t o = 0; o < kOutputChannelCount; ++o)
            if (o != Output && BoundTo(Out(o), r.VSTiKey) && Out(o).VSTiMidiChannel < 16)
                MidiChannelsEnabled[Out(o).VSTiMidiChannel] = false;
        return kColumnChannel;
    }
    return 0;
}

void MidiOutChannelSelectLogic::UnbindRow(std::int32_t Output) {
    OutputChannelRecord& r = Out(Output);
    // The outputs' bindings and the loaded instruments are kept with the project.
    if (r.IsVSTi != 0) ProjectChanged = true;
    r.IsVSTi = 0;
    // MidiChannelCommand recognizes an unbound output by its empty key, so clearing the flag alone
    // would not do.
    r.VSTiKey.clear();
    r.VSTiMidiChannel = 0;
    r.Name = DefaultName(Output);
    OutputListRow& row = Rows[static_cast<std::size_t>(Output)];
    row.Name = r.Name;
    row.Output = "-";
    row.Channel.clear();
}

std::string MidiOutChannelSelectLogic::OutputCommand(std::int32_t Output, std::int32_t Index) {
    if (Output < 0 || Output >= kOutputChannelCount) return {};
    if (Index == 0) {
        UnbindRow(Output);
        return {};
    }
    if (Index == 1) {
        // The key comes from the last click, not from Output, and every output bound to that
        // instrument is released.
        const std::string key = UnloadItem.Tag;
        if (key.empty()) return {};
        VSTInstrumentHost* host = VSTInstrumentHooks().Host;
        if (host) host->UnloadVSTInstrument(key);
        ProjectChanged = true;
        for (std::int32_t o = 0; o < kOutputChannelCount; ++o) {
            OutputChannelRecord& r = Out(o);
            if (!BoundTo(r, key)) continue;
            r.IsVSTi = 0;
            r.VSTiKey.clear();
            r.Name = DefaultName(o);
        }
        if (host) host->BuildLoadedVSTiMenu();
        Fill_OutputList();
        return {};
    }
    const std::int32_t item = Index - kOutputMenuFirstInstrument;
    if (item < 0 || item >= static_cast<std::int32_t>(InstrumentItems.size())) return {};
    return Set_OutputVSTi(Output, InstrumentItems[static_cast<std::size_t>(item)].Tag) ? std::string()
                                                                                        : kErrorSettingVSTi;
}

std::string MidiOutChannelSelectLogic::NewVSTiCommand(std::int32_t Output, std::int32_t Index) {
    if (Output < 0 || Output >= kOutputChannelCount || Index < 0 ||
        Index >= static_cast<std::int32_t>(NewVSTiItems.size()))
        return {};
    VSTInstrumentHost* host = VSTInstrumentHooks().Host;
    const double listIndex = std::nearbyint(LeadingNumber(NewVSTiItems[static_cast<std::size_t>(Index)].Tag));
    const std::string key = host ? host->LoadVSTInstrument(static_cast<std::int32_t>(listIndex)) : std::string();
    if (key.empty()) return kErrorLoadingInstrument;
    // Set before binding, because the newly loaded instrument is itself a change even if the
    // binding then fails.
    ProjectChanged = true;
    return Set_OutputVSTi(Output, key) ? std::string() : kErrorSettingVSTi;
}

bool MidiOutChannelSelectLogic::Set_OutputVSTi(std::int32_t Output, const std::string& Key) {
    VSTInstrumentHost* host = VSTInstrumentHooks().Host;
    const auto instrument = host ? host->LoadedInstrument(Key) : std::nullopt;
    // Everything is checked before the first write, so a false return leaves table and rows
    // untouched.
    if (!instrument || Output < 0 || Output >= kOutputChannelCount) return false;
    std::array<bool, 16> used{};
    for (const OutputChannelRecord& r : OutputChannels)
        if (BoundTo(r, Key) && r.VSTiMidiChannel < 16) used[r.VSTiMidiChannel] = true;
    // Takes the lowest channel not used by an output of this instrument: with 0, 1 and 3 taken it
    // is 2. When all 16 are taken the output shares channel 0.
    std::uint8_t channel = 0;
    while (channel < 16 && used[channel]) ++channel;
    if (channel == 16) channel = 0;

    OutputChannelRecord& r = Out(Output);
    ProjectChanged = true;
    r.IsVSTi = -1;
    r.VSTiKey = Key;
    r.VSTiHandle = instrument->VSTHandle;
    r.VSTiMidiChannel = channel;
    r.Name = Get_VSTiName(Key) + " - " + std::to_string(channel + 1);
    OutputListRow& row = Rows[static_cast<std::size_t>(Output)];
    row.Name = r.Name;
    row.Output = instrument->Name;
    // A channel already shown stays until the next fill.
    if (row.Channel.empty()) row.Channel = std::to_string(channel + 1);
    return true;
}

void MidiOutChannelSelectLogic::MidiChannelCommand(std::int32_t Output, std::int32_t Index) {
    if (Output < 0 || Output >= kOutputChannelCount || Index < 0 || Index > 15) return;
    OutputChannelRecord& r = Out(Output);
    if (r.VSTiKey.empty()) return;
    // Choosing the current channel again rewrites the name but does not mark the project as
    // changed.
    if (r.VSTiMidiChannel != Index) ProjectChanged = true;
    r.VSTiMidiChannel = static_cast<std::uint8_t>(Index);
    r.Name = Get_VSTiName(r.VSTiKey) + " - " + std::to_string(Index + 1);
    Rows[static_cast<std::size_t>(Output)].Channel = std::to_string(Index + 1);
}

std::int32_t MidiOutChannelSelectLogic::ShareNewBindingsFX() const {
    std::int32_t copies = 0;
    for (std::int32_t i = 0; i < kOutputChannelCount; ++i) {
        const OutputChannelRecord& now = Out(i);
        const OutputChannelRecord& before = OutputsAtOpen[static_cast<std::size_t>(i)];
        // Only a new instrument counts here; a changed MIDI channel alone does not.
        if (now.IsVSTi == 0 || (before.IsVSTi != 0 && before.VSTiKey == now.VSTiKey)) continue;
        for (std::int32_t j = 0; j < kOutputChannelCount; ++j) {
            // Sources are looked up in the opening snapshot, and the first match ends the search.
            // If output 2 had the instrument at opening and output 5 gets it now, the effects go
            // from 2 to 5 and count as one copy. An output cannot match itself, because the test
            // above has already skipped that case.
            if (!BoundTo(OutputsAtOpen[static_cast<std::size_t>(j)], now.VSTiKey)) continue;
            CopyOutChannelFX(j, i);
            ++copies;
            break;
        }
    }
    return copies;
}

// Compares with the opening state, not edit by edit: moving a channel from 1 to 2 and back gives
// false, while ProjectChanged stays set.
bool MidiOutChannelSelectLogic::BindingsChanged() const {
    for (std::int32_t o = 0; o < kOutputChannelCount; ++o) {
        const OutputChannelRecord& now = Out(o);
        const OutputChannelRecord& before = OutputsAtOpen[static_cast<std::size_t>(o)];
        if (now.IsVSTi != before.IsVSTi || now.VSTiKey != before.VSTiKey ||
            now.VSTiMidiChannel != before.VSTiMidiChannel || now.VSTiHandle != before.VSTiHandle)
            return true;
    }
    return false;
}

}  // namespace mvr
