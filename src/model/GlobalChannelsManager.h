#pragma once
// The project's channel table and what the channel manager keeps beside it: each
// channel's event list and editor windows, the audio channels' own curves, the
// 32 outputs' pan and volume curves, the song length, the marks, and the fan-out
// of changes to every open editor. Main thread only.
//
// Windows and most messages name a channel by its ID; the recorder's event
// message, the render lists and the event player name it by its slot.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/ChannelClass.h"
#include "model/EventRecords.h"
#include "model/EventsEditorSetup.h"
#include "model/ModelError.h"
#include "model/PanVol_Class.h"
#include "model/ViewInterfaces.h"
#include "base/ServiceHooks.h"
#include "platform/files/BinaryFile.h"
#include "platform/files/FieldList.h"

namespace mvr {

// --- The channel table -------------------------------------------------------------

inline constexpr int kChannelTableSlots = 110;  // 0..99 user channels, 100..109 scratch
inline constexpr int kUserChannelSlots = 100;
inline constexpr int kMaxChannels = 100;
inline constexpr int kChannelIDFlags = 199;     // user IDs 0..198
inline constexpr std::uint8_t kAudioChannelOutput = 255;
inline constexpr std::int32_t kFirstAudioOutputIndex = 32;
inline constexpr std::int32_t kLastAudioOutputIndex = 131;
inline constexpr int kChannelNameLength = 50;

// The scratch slots other parts of the program use.
inline constexpr int kScratchSlot_TestChannel = 100;
inline constexpr int kScratchSlot_KeyboardTryOut = 101;
inline constexpr int kScratchSlot_KeyboardStatus = 109;

inline constexpr const char* kMaxChannelsMessage = "Can't create new channel (Max Channels reached)";

struct ChannelStyleSettings {
    std::string String1, String2, String3, String4, String5;
    std::int16_t Int1 = 0, Int2 = 0, Int3 = 0, Int4 = 0, Int5 = 0;
};

struct ChannelRecord {
    std::int32_t ChannelID = 0;
    std::string Name;                  // always 50 characters, blank-padded; compared trimmed
    std::uint8_t Intensity = 0;        // percent; an audio channel's volume start value
    std::int16_t Patch = 0;            // index into the melodic list, the drum list on output 9
    std::uint8_t Pan = 0;              // 0..127, 64 centre
    std::string KeyboardSetupFile;
    std::uint8_t OutputIndex = 0;      // 0..31, 255 for an audio channel
    std::int16_t Mute = 0;             // -1 muted
    std::int16_t Solo = 0;             // -1 soloed
    std::int16_t IsAudio = 0;          // -1 audio channel
    std::int16_t AudioOutputIndex = 0; // audio channels: mixer and effect slot 32..131
    std::int16_t Take = 0;
    std::uint8_t PatchByte0 = 0;       // program of the patch entry
    std::uint8_t PatchByte1 = 0;       // bank of the patch entry
    std::uint8_t Style = 0;            // Music Creator style code
    std::int16_t InUse = 0;            // -1 in use
    std::int16_t IsMCChannel = 0;      // -1: created by the Music Creator
    std::int16_t Reserved = 0;
    ChannelStyleSettings StyleSettings;
    std::array<std::int32_t, 11> CustomInt{};  // packed patch references of the patch slots
};

template <class IO>
constexpr void Fields(IO& f, ChannelStyleSettings& s) {
    for (std::string* t : {&s.String1, &s.String2, &s.String3, &s.String4, &s.String5}) f(io::Text16{*t});
    for (std::int16_t* v : {&s.Int1, &s.Int2, &s.Int3, &s.Int4, &s.Int5}) f(*v);
}
template <class IO>
constexpr void Fields(IO& f, ChannelRecord& r) {
    f(r.ChannelID);
    f(io::FixedText{r.Name, kChannelNameLength});
    f(r.Intensity);
    f(r.Patch);
    f(r.Pan);
    f(io::Text16{r.KeyboardSetupFile});
    f(r.OutputIndex);
    f(io::Bool16{r.Mute});
    f(io::Bool16{r.Solo});
    f(io::Bool16{r.IsAudio});
    f(r.AudioOutputIndex);
    f(r.Take);
    f(r.PatchByte0);
    f(r.PatchByte1);
    f(r.Style);
    f(io::Bool16{r.InUse});
    f(io::Bool16{r.IsMCChannel});
    f(r.Reserved);
    f(r.StyleSettings);
    f(r.CustomInt);
}
// With every counted text empty.
inline constexpr int kChannelRecordBytes = 144;
static_assert(io::RecordBytes<ChannelRecord>() == kChannelRecordBytes);

extern std::array<ChannelRecord, kChannelTableSlots> ChannelTable;

// The objects of each user slot. Created by AddChannel, released by RemoveChannel.
struct ChannelObjectsEntry {
    std::unique_ptr<EventsEditorView> EventsEditor;   // MIDI channels
    // The events editor's overlay list and settings (MIDI channels); kept here so
    // that they exist whether or not the editor window does.
    EventsEditorSetup EditorSetup;
    // The event list; an undo step of the channel's deletion shares it.
    std::shared_ptr<mvr::ChannelClass> ChannelClass;
    std::unique_ptr<AudioEditorView> AudioEditor;     // audio channels
};
extern std::array<ChannelObjectsEntry, kUserChannelSlots> ChannelObjects;

// An audio channel's own curves and their editors, found by channel ID.
struct AudioPanVolSlot {
    std::int16_t Used = 0;
    std::int32_t ChannelID = 0;
    std::unique_ptr<PanVol_Class> VolumeCurve;
    std::unique_ptr<PanVol_Class> PanCurve;
    std::unique_ptr<PanVolEditorView> VolumeEditor;
    std::unique_ptr<PanVolEditorView> PanEditor;
    std::int16_t VolumeEditorOpen = 0;  // -1 while the editor window exists
    std::int16_t PanEditorOpen = 0;
};
extern std::array<AudioPanVolSlot, kUserChannelSlots> AudioPanVolTable;

// The 32 outputs' curves and their editor windows.
struct CurveEditorSlot {
    std::int16_t Open = 0;  // -1 while the editor window exists
    std::unique_ptr<PanVolEditorView> Editor;
};
extern std::array<PanVol_Class, 32> OutputPanMaps;
extern std::array<PanVol_Class, 32> OutputVolumeMaps;
extern std::array<CurveEditorSlot, 32> OutputPanEditors;
extern std::array<CurveEditorSlot, 32> OutputVolumeEditors;

// Channels added and not removed; the running number behind automatic names.
extern std::int32_t ChannelCount;
extern std::int32_t ChannelNameCounter;

// The song position and the recording area in beats (-1: no end / no start).
extern double PlayPos;
extern double RecStartPos;
extern double RecEndPos;

// The plug-in host's effect chains, by key: OutputChainKey for an output's
// chain, an audio channel's ID as text for its own.
class EffectChainStore {
public:
    virtual ~EffectChainStore() = default;
    virtual bool IsEqual(const std::string& KeyA, const std::string& KeyB) = 0;
    // "-" for an empty chain, else TabString, the effect's name and CR LF per effect.
    virtual std::string GetFxList_STRING(const std::string& Key, const std::string& TabString) = 0;
    virtual std::int32_t VSTCount(const std::string& Key) = 0;
    virtual void CopyFrom(const std::string& TargetKey, const std::string& SourceKey) = 0;
    virtual void ClearList(const std::string& Key) = 0;
};

// What the channel manager asks of other parts of the program; unset entries do
// the plain thing named.
struct ChannelManagerServices {
    // Sends the set-patch message for a channel (unset: the patch is applied
    // with SetOutputPatch and nothing else).
    std::function<void(std::int32_t ChannelID, std::int32_t PatchIndex)> SendSetChannelPatch;
    // The runs that make the program busy (unset: not running).
    std::function<bool()> IsRecording;
    std::function<bool()> IsSongPlaying;
    std::function<bool()> IsRecordingWithPlayback;
    // Unset: every chain is empty.
    EffectChainStore* EffectChains = nullptr;
};

// Every member of ChannelManagerServices, for the start-up wiring's check.
inline constexpr auto kChannelServiceHooks = hooks::List(
    hooks::Hook("SendSetChannelPatch", &ChannelManagerServices::SendSetChannelPatch),
    hooks::Hook("IsRecording", &ChannelManagerServices::IsRecording),
    hooks::Hook("IsSongPlaying", &ChannelManagerServices::IsSongPlaying),
    hooks::Hook("IsRecordingWithPlayback", &ChannelManagerServices::IsRecordingWithPlayback),
    hooks::Hook("EffectChains", &ChannelManagerServices::EffectChains));
static_assert(hooks::ListsEveryMember<ChannelManagerServices>(kChannelServiceHooks),
              "list every member of ChannelManagerServices");
ChannelManagerServices& ChannelServices();

// An empty table and a new project's curves (both fixed points of every output
// volume curve at 124), no windows, counters 0, no marks, no recording area.
void ResetGlobalChannels();

// Creates a channel in SlotIndex, or in the first free slot 0..99 for -1, and
// returns the slot; -1, with nothing changed, when there is no free slot (or
// SlotIndex is outside 0..99 or in use). LoadHidden creates the editor hidden.
std::int32_t AddChannel(std::int32_t ChannelID, bool IsAudio, std::int32_t SlotIndex, bool LoadHidden,
                        const std::string& Name);
// Creates the editor window of the channel in use in Slot (an audio editor for
// an audio channel, else an events editor bound to the channel's event list and
// editor settings), hidden when LoadHidden, named after the channel and loaded
// from its events. Without a view factory no window is made.
void CreateChannelEditor(std::int32_t Slot, bool LoadHidden);
// Frees the slot of the channel in use with this ID and releases its objects;
// an unknown ID changes nothing. Views are told by the caller.
void RemoveChannel(std::int32_t ChannelID);
std::int32_t GetFreeChannelID();
std::int32_t GetFreeOutputIndex();
std::int32_t GetFreeAudioOutputIndex();
std::int32_t GetChannelIndex(std::int32_t ChannelID);
std::int32_t GetChannelIndexEx(std::int32_t ChannelID, bool IncludeScratch);
std::int32_t CountChannels();
bool IsBusy();
std::int32_t AudioPanVol_AllocSlot(std::int32_t ChannelID);
std::int32_t AudioPanVol_FindSlot(std::int32_t ChannelID);
void ShowChannelEditor(std::int32_t ChannelID);

// The slot of a channel in use; throws NoChannel for an unknown ID.
std::int32_t RequireChannelIndex(std::int32_t ChannelID);
// The event list of a user slot in use; throws for a slot out of range or free.
ChannelClass& RequireChannelClass(std::int32_t Slot);
inline bool IsAudioChannel(const ChannelRecord& r) { return r.IsAudio != 0; }
// Whether a slot 0..109 holds a channel (its InUse is -1; any other value is free).
inline bool ChannelSlotInUse(std::int32_t Slot) { return ChannelTable[static_cast<std::size_t>(Slot)].InUse == -1; }
// A name as the record keeps it: cut or padded with blanks to the record's 50
// stored bytes.
std::string FixedChannelName(const std::string& Name);

// The project-file section Global_Channels_Array, version 3: the 110 records,
// then ChannelCount. The reader reads at the reader's position; a damaged
// section (short, ChannelCount outside 0..100, two user channels in use with
// one ID) is refused and the table stays as it was.
void WriteChannelsArray(io::BinaryWriter& w);
LoadResult ReadChannelsArray(io::BinaryReader& r);
// Makes a table read from a file (this version's or an older one, converted) the
// channel table, mending what can be mended, each mend counted as a repair: a
// channel in use on an output above 31 plays on output 0 (255 stays for an audio
// channel), a negative patch becomes 0, an audio channel whose effect slot lies
// outside 32..131 takes a free one, and a ChannelCount that disagrees with the
// slots in use becomes their number. ChannelCount outside 0..100 or two user
// channels in use with one ID refuse the table, which then changes nothing.
LoadResult AdoptChannelTable(std::array<ChannelRecord, kChannelTableSlots>& table, std::int32_t count);

// --- Channel settings ---------------------------------------------------------------

void SetChannelOutput(std::int32_t ChannelID, std::int32_t OutputIndex, bool AskVSTEffects);
void SetOutputPatch(std::int32_t ChannelID, std::int32_t PatchIndex);
void SetChannelPan(std::int32_t ChannelID, std::int32_t Value, bool UpdateCurve);
void SetOutputPan(std::int32_t OutputIndex, std::int32_t Value);
void SetChannelVolume(std::int32_t ChannelID, std::int32_t Value);
std::int32_t GetChannelVolume(std::int32_t ChannelID);
void SetChannelName(std::int32_t ChannelID, const std::string& Name);
std::int16_t SetChannelSolo(std::int32_t ChannelID, std::int16_t Value, std::int16_t Toggle);
std::int16_t SetChannelMute(std::int32_t ChannelID, std::int16_t Value, std::int16_t Toggle);
std::string GetPatchName(std::int32_t ChannelID);
std::string GetPatchNameWithNumber(std::int32_t ChannelID);
void EvEditor_AlignForDrums(std::int32_t ChannelID);
bool CheckStyleChannelLimit(std::uint8_t Style, std::string& Message);
std::int32_t NextChannelNameNumber(const std::string& BaseName);
// The first-point rule: the curve's first point takes Value, and so does the
// second when it had the first's value.
void SetCurveStartValue(PanVol_Class& Curve, std::int32_t Value);

// --- Song length and marks -------------------------------------------------------

inline constexpr int kMarksSlots = 100;
inline constexpr std::int32_t kDefaultMarkColour = 16777215;

struct MarkRecord {
    std::int16_t InUse = 0;  // -1 for a mark
    double StartPos = 0.0;   // beats
    double EndPos = 0.0;     // beats; -1 for a single position
    std::string Name;
    std::int32_t Colour = 0;  // RGB
};

template <class IO>
constexpr void Fields(IO& f, MarkRecord& m) {
    f(io::Bool16{m.InUse});
    f(m.StartPos);
    f(m.EndPos);
    f(io::Text16{m.Name});
    f(m.Colour);
}
// With an empty name.
static_assert(io::RecordBytes<MarkRecord>() == 24);

extern std::array<MarkRecord, kMarksSlots> MarksTable;
extern std::int32_t MarksCount;

void UpdateSongLength();
// Appends a white mark; false, nothing changed, when all 100 are in use.
bool AddMark(double StartPos, double EndPos, const std::string& Name);
// The last mark moves into the freed index. False, nothing changed, for an index
// outside the marks in use (also for RenameMark and SetMarkColor).
bool DeleteMark(std::int32_t Index);
bool RenameMark(std::int32_t Index, const std::string& Name);
bool SetMarkColor(std::int32_t Index, std::int32_t Colour);

// The project-file section Marks_Array, version 3: the 100 records, then
// MarksCount. A damaged section (short, MarksCount outside 0..100) is refused
// and the marks stay as they were.
void WriteMarksArray(io::BinaryWriter& w);
LoadResult ReadMarksArray(io::BinaryReader& r);
// Makes marks read from a file (or converted from an older form) the marks
// table; a MarksCount outside 0..100 refuses them and changes nothing. The
// records in use are the marks: moved to the front in their order when a free
// record stands before one, and counted, whatever MarksCount says (each mend
// counted as a repair).
LoadResult AdoptMarksTable(std::array<MarkRecord, kMarksSlots>& marks, std::int32_t count);

// --- Song-wide edits ----------------------------------------------------------------
// The sender records the undo step; each edit refreshes the editors it touches.

// Moves every event of every MIDI channel by Semitones (the event list decides
// what each type does with it); audio channels, curves and marks stay.
void TransposeAllNotes(std::int32_t Semitones);
// Move the events and curve points of every channel and output after StartBar
// (four beats a bar) by Bars bars, or delete the bars' content; the marks and
// the tempo map stay where they are.
void InsertBars(std::int32_t StartBar, std::int32_t Bars);
void DeleteBars(std::int32_t StartBar, std::int32_t Bars);
// Scales the times of every channel's events, of every curve point and of the
// marks in use by Factor; the tempo map stays.
void ChangeSpeed(float Factor);

// --- Broadcasts to the editors -------------------------------------------------

void EvEditors_AddChannelToView(std::int32_t ChannelID);
void EvEditors_UpdateChannel(std::int32_t ChannelID);
void EvEditors_HideChannelEvents(std::int32_t ChannelID);
void EvEditors_UpdateTimeRule();
void EvEditors_UpdateMCNotesRule();
void EvEditors_ReloadAll();
void Editors_SetRecStartTime(double Pos);
void Editors_SetRecEndTime(double Pos);
void Editors_SetPlayPos(double Pos);
void Editors_LoadMarks();
// Every view of the marks redrawn after a mark was added, changed or deleted.
void MarksViews_Refresh();
void PanVolEditors_LoadMarks();
void PanVolEditors_ShowTimeLine(double Pos);
void PanVolEditors_UpdateOutput(std::int32_t OutputIndex);
void PanVolMaps_SongLengthChanged();
void AudioEditors_Reload();
void AudioEditors_UpdateView();

}  // namespace mvr
