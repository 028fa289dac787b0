#pragma once
// What the channel properties panel and the volume percent dialog decide, apart
// from their windows: what a refresh shows, which message each of the user's
// acts sends (through Send, which tests replace to read the arguments), the undo
// steps the panel records itself, the clone and align tools, the effect check
// boxes and the plug-in chain page.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "program/MsgManager.h"

namespace mvr {

inline constexpr const char* kFxDirectXOnlyMessage =
    "Effects are only available when using DirectX\r\nas Output device (Options->Output device Setup)";
inline constexpr const char* kNotAvailableCaption = "- Not Available -";
inline constexpr const char* kNoChannelCaption = "Channel Properties";
inline constexpr const char* kVstNoteTemplate = "These fx are applied to %1";

// The volume percent dialog: a slider whose top end is the highest percentage.
class SetVolLogic {
public:
    std::int32_t Maximum = 100;
    // The chosen percentage; -1 until the slider first moves.
    std::int32_t Curvalue = -1;
    // 2 after a close by the close box.
    std::int32_t Exitvalue = 0;

    std::int32_t PositionOf(std::int32_t Value) const { return Maximum - Value; }
    // The slider stands at Position now. Returns true when the read-out and
    // "Set" come back from the grey look (the first movement).
    bool Moved(std::int32_t Position);
    // "= N %", or "= %" before the first movement.
    std::string Readout() const;
};

// What the Properties page shows for one channel.
struct ChannelPanelState {
    std::string Name;         // trimmed
    std::string Caption;      // "<name> (Properties)"
    std::int32_t Intensity = 0;
    std::int32_t Pan = 64;
    std::int32_t Volume = 0;  // percent
    bool IsAudio = false;
    std::string OutputCaption;
    std::string PatchCaption;
    bool Solo = false;
    bool Mute = false;
};

// The plug-in chain page: its rows (item key "a" + the effect's key, checked
// when not bypassed) and the note under the list.
struct VstPageRow {
    std::string ItemKey;
    std::string Text;
    bool Checked = true;
    bool Faulted = false;  // the effect stopped working: marked, unchecked, and its check locked
};
struct VstPageState {
    std::vector<VstPageRow> Rows;
    // Unset: the note keeps its state (the DirectX output is not active).
    std::optional<bool> NoteVisible;
    std::string NoteText;
};

using PanelSendFunction = std::function<void(std::int32_t Code, const std::vector<MsgArg>& Args)>;

class ChannelPropertiesLogic {
public:
    ChannelPropertiesLogic();

    // Sends a message to the dispatcher (replaceable).
    PanelSendFunction Send;

    // --- The Properties page --------------------------------------------------------------
    // The channel in use with that ID as the page shows it; nullopt for none.
    static std::optional<ChannelPanelState> Read(std::int32_t ChannelID);
    // A volume on the 0..127 scale in percent, to the nearest integer.
    static std::int32_t VolumePercent(std::int32_t NewVolume);

    void IntensityReleased(std::int32_t ChannelID, std::int32_t Value);
    void VolumeReleased(std::int32_t ChannelID, std::int32_t Percent);
    // The pan slider's left press: the "Change pan" step (the output's pan map
    // for a MIDI channel, the channel's own pan curve for an audio channel).
    // False when the step could not be recorded.
    bool PanPressed(std::int32_t ChannelID);
    void PanMoved(std::int32_t ChannelID, std::int32_t Value);
    // Right click: the step, then the centre.
    void PanRightClick(std::int32_t ChannelID);
    void NameEntered(std::int32_t ChannelID, const std::string& Text);
    void SoloClicked(std::int32_t ChannelID);
    void MuteClicked(std::int32_t ChannelID);
    void OutputSelected(std::int32_t ChannelID, std::int32_t Index);

    // --- The Tools page ----------------------------------------------------------------
    // Clones the channel (its record and, when CloneEvents, its events through
    // "clone.dat" in the temp folder) as an ordinary channel named "Clone of "
    // + its name, listed and undoable. Returns the new ID, Const_NoValue when
    // nothing was made (busy, the channel limit, no room).
    std::int32_t Clone(std::int32_t ChannelID, bool CloneEvents);
    // The grid boxes after box Index was clicked (Boxes holds the states the
    // click left): one box stays checked, "1/1 beats" when the click unchecked one.
    static std::array<bool, 3> GridClicked(std::array<bool, 3> Boxes, std::int32_t Index);
    static double GridOf(const std::array<bool, 3>& Boxes);
    // Moves every event (and audio clip) of the channel down onto the grid;
    // false when nothing was done (busy, no channel, no undo step).
    bool Align(std::int32_t ChannelID, double Grid);

    // --- The effect pages ----------------------------------------------------------------
    // The five switches of the channel's effect slot; nullopt for no channel.
    static std::optional<std::array<bool, 5>> FxSwitches(std::int32_t ChannelID);
    // Effect check box Index now Checked: stored, shared and sent (no undo step).
    void FxCheckClicked(std::int32_t ChannelID, std::int32_t Index, bool Checked);
    // The set-up dialog's OK took its settings: the same check-box handling.
    void FxSetupTaken(std::int32_t ChannelID, std::int32_t Index, bool Enabled);

    static VstPageState ReadVstPage(std::int32_t ChannelID, const std::string& NoteTemplate);
    // Add: ListIndex is the VST list entry chosen (-1: none). Add and Remove do
    // nothing while a song plays or records.
    void AddVst(std::int32_t ChannelID, std::int32_t ListIndex);
    void RemoveVst(std::int32_t ChannelID, const std::string& ItemKey);
    // Index 0 moves up, 1 down.
    void MoveVst(std::int32_t ChannelID, const std::string& ItemKey, std::int32_t Index);
    void BypassChanged(const std::string& ItemKey, bool Checked);
    void OpenVst(const std::string& ItemKey);
};

}  // namespace mvr
