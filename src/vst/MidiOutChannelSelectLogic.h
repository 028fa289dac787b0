#pragma once
// What the output picker decides, without its window: the 32 rows (name, what
// plays the output, the instrument's MIDI channel, the channels using it), which
// column a click falls in and what its popups offer, the bindings of outputs to
// loaded VST instruments that the popup commands write into OutputChannels at
// once, and what OK does with the effects of newly bound outputs.
//
// The loaded instruments and the main window's menus are reached through
// VSTInstrumentHooks(); without them no instrument is loaded and the menus are
// empty.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/OutputChannels.h"
#include "vst/VSTInstrumentServices.h"

namespace mvr {

// The list's columns, 1-based as the clicks name them.
enum OutputListColumn : std::int32_t { kColumnName = 1, kColumnOutput = 2, kColumnChannel = 3, kColumnUsedBy = 4 };

struct OutputListRow {
    std::string Name;
    std::string Output;
    std::string Channel;
    std::string UsedBy;
};

// The output popup: item 0 "None (use Soundfonts)", 1 "Unload ...", 2 "-",
// 3 "New VSTi", 4 "-", then the loaded instruments from item 5 on.
inline constexpr std::int32_t kOutputMenuFirstInstrument = 5;

inline constexpr const char* kErrorLoadingInstrument = "Error loading instrument";
inline constexpr const char* kErrorSettingVSTi = "Error setting VSTi";
inline constexpr const char* kSelectMidiChannel = "Please select a Midi Channel from the list";

class MidiOutChannelSelectLogic {
public:
    // Takes the outputs as they are now and fills the rows; the "New VSTi"
    // items come from the loadable-instruments menu.
    MidiOutChannelSelectLogic();

    std::array<OutputListRow, kOutputChannelCount> Rows;
    std::array<OutputChannelRecord, kOutputChannelCount> OutputsAtOpen;
    // The "New VSTi" submenu and the output popup's items from 5 on (made when
    // missing, never removed); item 1, the Unload item.
    std::vector<VSTMenuItem> NewVSTiItems;
    std::vector<VSTMenuItem> InstrumentItems;
    VSTMenuItem UnloadItem;

    // The rows from the outputs and the channel table.
    void Fill_OutputList();
    // The 1-based column whose extent (left edge to left edge + width, both
    // included) holds X; -1 for none. Columns are given as (left, width).
    static std::int32_t ColumnAt(std::int32_t X, const std::vector<std::pair<std::int32_t, std::int32_t>>& Columns);
    // Whether a click on the row of Output in Column opens the output popup (2)
    // or the MIDI channel popup (3); 0 for none. Prepares that popup.
    std::int32_t ClickOn(std::int32_t Output, std::int32_t Column);
    // The MIDI channel popup's items: enabled when no other output bound to the
    // same instrument plays on that channel.
    std::array<bool, 16> MidiChannelsEnabled{};

    // The output popup's command Index on the row of Output; an error text for
    // the user, or empty.
    std::string OutputCommand(std::int32_t Output, std::int32_t Index);
    // The "New VSTi" command Index: loads the instrument and binds it (the
    // caller then rebuilds the audio routing when no error came back).
    std::string NewVSTiCommand(std::int32_t Output, std::int32_t Index);
    // The MIDI channel popup's command: the output plays on that channel.
    void MidiChannelCommand(std::int32_t Output, std::int32_t Index);
    // Binds Output to the loaded instrument Key on the lowest MIDI channel that
    // no output bound to it uses (0 when all are used); false when Key names no
    // loaded instrument.
    bool Set_OutputVSTi(std::int32_t Output, const std::string& Key);
    // The instrument's name; "" when no loaded instrument has Key.
    static std::string Get_VSTiName(const std::string& Key);

    // OK: each output newly bound to an instrument takes the effects of the
    // first output that played that instrument at the opening. Returns how many
    // took them (the effects of the channel changed once for each).
    std::int32_t ShareNewBindingsFX() const;
    // Whether any output's binding differs from the opening.
    bool BindingsChanged() const;

private:
    void UnbindRow(std::int32_t Output);
};

}  // namespace mvr
