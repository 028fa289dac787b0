#pragma once
// What the channel table and the dispatcher tell the windows. Each window that
// shows project data implements one of these small interfaces; the GUI installs
// the windows that exist in the hub below at start-up (and a factory for the
// per-channel editor windows), tests install recording doubles. A window that is
// not installed is simply not told.
//
// Names follow the windows' own members so that a handler reads as the steps it
// performs ("EventsEditor->EventMoved(...)"). Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "model/EventsEditorSetup.h"
#include "model/ModelGlobals.h"
#include "platform/files/BinaryFile.h"

namespace mvr {

class ChannelClass;
class PanVol_Class;

// One MIDI channel's events editor: the window and its editor control.
class EventsEditorView {
public:
    virtual ~EventsEditorView() = default;

    // State the channel table sets; the editor reads it when it draws.
    ChannelClass* CC = nullptr;               // the channel's event list
    EventsEditorSetup* Setup = nullptr;       // its overlay list and settings (the channel keeps them)
    bool Use_Global_Song_MaxLength = false;   // size the time range by the song length
    std::int32_t ChannelID = 0;
    double Rec_StartTime = -1.0;              // beats, -1 unset
    double Rec_EndTime = -1.0;

    // The window. Closing it by the user hides it; releasing the object closes it.
    virtual void SetCaption(const std::string& Caption) = 0;
    // Shows it in the normal window state and gives it the focus.
    virtual void ShowEditor() = 0;

    // Other channels' events drawn beside the editor's own.
    virtual void CView_AddChannel_wCondition(std::int32_t ChannelID) = 0;
    virtual void CView_UpdateChannel(std::int32_t ChannelID) = 0;
    virtual void CView_HideEventsFromChannel(std::int32_t ChannelID) = 0;
    // Rules, reference lines, scroll range, marks.
    virtual void UpdateTimeRule() = 0;
    virtual void UpdateMCNotesRule() = 0;
    virtual void Show_RefLines() = 0;
    virtual void Hide_RefLines() = 0;
    virtual void Update_RefLabels_Captions() = 0;
    virtual void Update_HScrollBar() = 0;  // to SongEndTime and the zoom
    virtual void LoadMarks() = 0;
    virtual void Align_SetAlignForDrums() = 0;  // new notes half a beat long
    // One event. With CC_Index -1 the event is looked up by ID.
    virtual void AddEvent(std::int32_t ID, std::int32_t CC_Index, bool RecMode, bool SelectEvent) = 0;
    virtual void EventDeleted(std::int32_t EventID) = 0;
    // The same set-or-add rule as the event list: the offset unless it is Const_NoValue.
    virtual void EventMoved(std::int32_t EventID, double NewTime, double AddTime) = 0;
    virtual void EventResized(std::int32_t EventID, double NewLength, double AddTime) = 0;
    virtual void EventNoteChanged(std::int32_t EventID, std::int32_t NewNote, std::int32_t AddNote) = 0;
    virtual void EventPropertiesChanged(std::int32_t EventID) = 0;
    // Everything.
    virtual void LoadData_From_ChannelClass() = 0;
    virtual void PlayPos_Set(double Stime) = 0;
    virtual void UNDO_Create_SelectedIDs_List() = 0;
    virtual void UNDO_Load_SelectedIDs_List() = 0;
    virtual void Update_View() = 0;
};

// One audio channel's audio editor window.
class AudioEditorView {
public:
    virtual ~AudioEditorView() = default;

    ChannelClass* CC = nullptr;
    std::int32_t ChannelID = 0;

    virtual void SetCaption(const std::string& Caption) = 0;
    virtual void ShowEditor() = 0;

    // Adds the clip view of the event at CC_Index in view slot EventI, or in the
    // first free one when FindEmptyEventI.
    virtual void AddEvent_From_ChannelClass(std::int32_t EventI, std::int32_t CC_Index, bool FindEmptyEventI,
                                            bool SelectEvent) = 0;
    virtual void EventDeleted(std::int32_t EventID) = 0;
    virtual void LoadData_From_CC(bool SaveSelectedList) = 0;
    virtual void UpdateView() = 0;
    virtual void UpdateHScrollBar() = 0;  // to SongEndTime
    virtual void UpdateRecMarkers() = 0;
    virtual void UpdatePlayCursor(bool AutoScroll) = 0;  // to PlayPos
    virtual void LoadMarks() = 0;

    // While a run scrolls the editor with the play cursor, the user's horizontal
    // scroll bar is off (false); on again at the run's end.
    virtual void play_HScrollEnabled(bool Enabled) { (void)Enabled; }
    // The band of the take being played (SelTakeShape) while its channel
    // records: painted in Colour (0xBBGGRR) with its own colour kept in its Tag,
    // and painted back from the Tag by the restore.
    virtual void SelTakeShape_SetRecordingColour(std::int32_t Colour) { (void)Colour; }
    virtual void SelTakeShape_RestoreColour() {}
};
// The take band's colour while its channel records: RGB(217, 183, 181).
inline constexpr std::int32_t kRecordingTakeColour = 217 | (183 << 8) | (181 << 16);

// One automation curve's editor window and its control.
class PanVolEditorView {
public:
    virtual ~PanVolEditorView() = default;

    // The window.
    std::int32_t OutChannel = 0;
    // The control. WMode (0 volume, 1 pan) is the window's and the control's.
    PanVol_Class* pv = nullptr;
    std::int32_t OutChannelI = 0;         // output number, or the channel slot of an audio channel
    std::int32_t Aud_ChannelID = 0;
    bool PCMAudio_Mode = false;           // an audio channel's own curve
    std::int32_t WMode = 0;
    ChannelClass* CC = nullptr;           // notes drawn behind the curve
    bool ShowCC = false;

    virtual void SetCaption(const std::string& Caption) = 0;
    // Shows the window again after the user hid it.
    virtual void ShowEditor() = 0;

    virtual void LoadData_From_Class() = 0;
    virtual void UpdateView() = 0;
    virtual void Update_HScrollBar() = 0;
    virtual void SetControlColors(std::int32_t PVMode) = 0;
    virtual void ShowTimeLine(double TimePos) = 0;
    virtual void LoadMarks() = 0;
    virtual void UpdateEventsView() = 0;
};

// The channel list of the main window: what the dispatcher tells it. The
// project's list itself (its entries and its section of the project file) is
// the model's ChannelsListModel, which the start-up installs here.
class ChannelsListView {
public:
    virtual ~ChannelsListView() = default;
    virtual void AddNew_Channel(std::int32_t ChannelID, bool UseLastPos_Y) = 0;
    virtual void Channel_Deleted(std::int32_t ChannelID) = 0;
    virtual void Channel_Mute_Changed(std::int32_t ChannelID, bool NewValue) = 0;
    virtual void Channel_Solo_Changed(std::int32_t ChannelID, bool NewValue) = 0;
    virtual void SetInfoStatus(bool IsVisible, std::int32_t CaptionN) = 0;
    virtual void UpdateChannelsName(std::int32_t ChannelID, const std::string& NewName) = 0;
    virtual void UpdateChannelsView() = 0;
    virtual void UpdatePatches_From_GlobalChannels() = 0;
    virtual void UpdateVolume_From_GlobalChannels() = 0;
};

// The Channels_List_Data section: 100 entries of 65 bytes, whatever the list holds.
inline constexpr int kChannelsListEntries = 100;
inline constexpr int kChannelsListEntryBytes = 65;
inline constexpr int kChannelsListSectionBytes = kChannelsListEntries * kChannelsListEntryBytes;

// The channel properties panel. Each "...Changed" member sets its control only
// when ChannelID is the channel shown.
class ChannelPropertiesView {
public:
    virtual ~ChannelPropertiesView() = default;

    // The channel shown; Const_NoValue when none. Read and set by the dispatcher.
    std::int32_t CurrentChannelID = Const_NoValue;

    virtual void ShowPanel() = 0;
    virtual void ChannelDeleted(std::int32_t ChannelID) = 0;
    virtual void PatchChanged(std::int32_t ChannelID, std::int32_t NewPatch) = 0;
    virtual void IntensityChanged(std::int32_t ChannelID, std::int32_t NewValue) = 0;
    virtual void VolumeChanged(std::int32_t ChannelID, std::int32_t NewVolume) = 0;
    virtual void PanChanged(std::int32_t ChannelID, std::int32_t NewPan) = 0;
    virtual void NameChanged(std::int32_t ChannelID, const std::string& NewName) = 0;
    virtual void SoloChanged(std::int32_t ChannelID, bool Solo) = 0;
    virtual void MuteChanged(std::int32_t ChannelID, bool Muted) = 0;
    virtual void OutputChannel_Changed(std::int32_t ChannelID, std::int32_t NewValue) = 0;
    virtual void UpdateChannelProperties() = 0;
    virtual void UpdateFX(std::int32_t ChannelID) = 0;
    virtual void UpdateVSTDsp(std::int32_t ChannelID) = 0;
    // Covers the panel, captions it "Channel Properties" and forgets the
    // channel shown (CurrentChannelID becomes Const_NoValue).
    virtual void UnselectChannel() = 0;
    // The "Output:" and "Patch:" buttons (their pickers) and the effect set-up
    // buttons (0 reverb .. 4 distortion), which the hot keys reach too.
    virtual void wbButton1_Click() = 0;
    virtual void wbButton3_Click() = 0;
    virtual void wbButton6_Click(std::int32_t Index) = 0;
};

// The Music Creator window, as far as the dispatcher and the channel table use it.
class MusicCreatorView {
public:
    virtual ~MusicCreatorView() = default;
    virtual void msgPatchChanged(std::int32_t ChannelID, std::int32_t NewPatch) = 0;
    virtual void msgMuteStatusChanged(std::int32_t ChannelID, bool NewStatus) = 0;
    virtual void msgSoloStatusChanged(std::int32_t ChannelID, bool NewStatus) = 0;
    virtual void msgVolumeChanged(std::int32_t ChannelID, std::int32_t NewValue) = 0;  // percent
    virtual void msgUpdateAllPanValues() = 0;
    virtual void SetTempoText(const std::string& Text) = 0;  // the arranger's tempo box
    virtual void Update_View() = 0;
    virtual void UpdateMarksComboBox() = 0;
    virtual void UpdatePlayPos(double CurTime, bool AutoScroll) = 0;
    virtual void View_UpdateMarks() = 0;
    // The window back in the normal state (from minimised), with the focus.
    virtual void ShowNormalAndFocus() = 0;
    // The arrangement's length in whole beats.
    virtual std::int32_t GetMCData_BeatsLength() = 0;
    virtual void BarNotes_SetChord(std::int32_t BarN, std::int32_t ChordNote, std::int32_t ChordType) = 0;
    virtual void Bars_AddFreeBars(std::int32_t StartBar, std::int32_t BarTotal) = 0;
    virtual void Bars_DeleteBars(std::int32_t StartBar, std::int32_t BarTotal) = 0;
    // Rebuilds the track panel.
    virtual void View_UpdateTrackList() = 0;
    // The arrangement as an undo step keeps it: written into a new file of that
    // name, and read back from it (each channel keeps its automatic flag).
    virtual void UNDO_SaveToFile(const std::string& FileName) = 0;
    virtual void UNDO_LoadFromFile(const std::string& FileName) = 0;
    // The caption of a button of the arranger's toolbar (0 Undo, 1 Redo); the
    // button keeps its place, size and look.
    virtual void SetToolbarButtonCaption(std::int32_t Index, const std::string& Caption) = 0;
    // Rebuilds the window from a song just loaded into the Music Creator's arrays.
    virtual void LoadFile_UpdateView() = 0;
    // Shows a page of the Music Creator help in the window's help pane.
    virtual void SetHelpFile(const std::string& Page) = 0;
    // "intro.html" when the song has no Music Creator channel, else "basics.html".
    virtual void LoadHelp_BasedOnChannels() = 0;
    // The window's state: 0 normal, 1 minimized, 2 maximized.
    virtual std::int32_t WindowState() { return 0; }
    // Shows the window at start-up, owned by the main window, in the given state
    // (0 normal, 1 minimized).
    virtual void ShowAtStartUp(std::int32_t WindowState) { (void)WindowState; }
};

// The four recording options the transport window's check boxes hold.
enum class RecorderOption {
    UseMetronome,        // "Use Metronome"
    ViewPianoLayout,     // "View Piano layout on Playback"
    OverwriteData,       // "Overwrite data"
    ScrollEventsEditor,  // "Scroll events editor"
};

// The transport window and its recorder.
class RecorderView {
public:
    virtual ~RecorderView() = default;
    virtual void SetLengthText(const std::string& Text) = 0;  // the song length label
    virtual void ChannelDeleted(std::int32_t ChannelID) = 0;
    virtual void NameChanged(std::int32_t ChannelID) = 0;
    virtual void UpdateTimeDisplay(double Pos) = 0;
    virtual void UpdateTitle(std::int32_t ChannelID) = 0;
    // Sets a check box (1 on, 0 off). The box reports the change back as a message.
    virtual void SetOptionCheck(RecorderOption Option, std::int32_t Value) = 0;
    // The recorder's flag: the events editor follows the play position.
    virtual void SetScrollEventsEditor(bool On) = 0;
    // Forgets the channel the window shows (the project is being cleared).
    virtual void UnselectChannel() = 0;
};

// Menu entries of the main window whose check marks the dispatcher sets.
enum class OptionMenuEntry {
    Metronome_Enable,           // metronome menu, entry 0
    Playback_ShowPianoLayout,   // playback-options menu, entry 0
    Playback_UseRecSpeed,       // playback-options menu, entry 1
    Playback_AutoScroll,        // playback-options menu, entry 2
    Record_Overwrite,           // record-options menu, entry 2
};

// The main window.
class MainWindowView {
public:
    virtual ~MainWindowView() = default;
    virtual void ChannelMuteChanged() = 0;  // the "Clear Mute" label
    virtual void ChannelSoloChanged() = 0;  // the "Clear Solo" label
    virtual void SetSpeedLabel(const std::string& Text) = 0;
    virtual void SetLengthText(const std::string& Text) = 0;
    virtual void SetTempoText(const std::string& Text) = 0;
    virtual void SetMenuCheck(OptionMenuEntry Entry, bool Checked) = 0;
    // Picture Index (0 metronome, 1 overwrite, 2 piano layout, 3 editor
    // scrolling) of the recording-options toolbar in its on or off look.
    virtual void SetOptionPicture(std::int32_t Index, bool On) = 0;
    // Entry Index of the Edit menu (0 Undo, 1 Redo): its caption and whether it can be chosen.
    virtual void SetEditMenuEntry(std::int32_t Index, const std::string& Caption, bool Enabled) = 0;
    // The caption of a button of the main toolbar (14 Undo, 15 Redo); the button
    // keeps its place, size and look and is never disabled.
    virtual void SetToolbarButtonCaption(std::int32_t Index, const std::string& Caption) = 0;
    // Marks button Index (0..5) of the notes-octave or the QChords-octave
    // toolbar selected (the caller has stored NotesOctave or QChordsOctave).
    virtual void CoolToolBar1_ButtonClicked(std::int32_t Index) = 0;
    virtual void CoolToolBar2_ButtonClicked(std::int32_t Index) = 0;
    // The song-key label ("C Major").
    virtual void SetSongKeyText(const std::string& Text) = 0;
};

// The main window's frame, as the project file code uses it while it saves,
// loads and starts projects.
class MainFrameView {
public:
    virtual ~MainFrameView() = default;
    virtual void SetCaption(const std::string& Caption) = 0;
    // Freezes (true) or unfreezes the window's drawing.
    virtual void LockUpdate(bool Freeze) = 0;
    // The progress window with its two lines, shown over the main window when
    // Visible (else only its lines are set); UnloadStatus closes it.
    virtual void ShowStatus(const std::string& Line1, const std::string& Line2, bool Visible) = 0;
    virtual void UnloadStatus() = 0;
    // Enables the window and gives the focus to it and its keyboard pane.
    virtual void Enable_And_SetFocus() = 0;
};

class MarksView {
public:
    virtual ~MarksView() = default;
    virtual void Update_View() = 0;  // the marks list, sorted by start
};

class TempoView {
public:
    virtual ~TempoView() = default;
    virtual void Update_View() = 0;  // the tempo-change list
};

// The keyboard set-up window, as far as the channel messages use it.
class KeyboardSetupView {
public:
    virtual ~KeyboardSetupView() = default;
    // Set when the current channel changed; a running practice mode moves to it.
    bool ChannelSelected_Changed = false;
    // Style panel StyleN from the channel's style settings; Const_NoValue shows none.
    virtual void UpdateChannelStyle(std::int32_t StyleN, std::int32_t ChannelID, bool IncludeExtraChannels) = 0;
    virtual void SaveStyleSettings(std::int32_t ChannelID) = 0;
    virtual std::string CurSettingsFile() const = 0;
    virtual void LoadKeyboardSettings(const std::string& FileName) = 0;
};

// Creates the per-channel editor windows. Hidden editors exist but are not shown.
class ViewFactory {
public:
    virtual ~ViewFactory() = default;
    virtual std::unique_ptr<EventsEditorView> CreateEventsEditor(bool Hidden) = 0;
    virtual std::unique_ptr<AudioEditorView> CreateAudioEditor(bool Hidden) = 0;
    virtual std::unique_ptr<PanVolEditorView> CreatePanVolEditor() = 0;
};

// The windows that exist (not owned; nullptr for none).
struct ViewHub {
    ViewFactory* Factory = nullptr;
    ChannelsListView* ChannelsList = nullptr;
    ChannelPropertiesView* ChannelProperties = nullptr;
    MusicCreatorView* MusicCreator = nullptr;
    RecorderView* Recorder = nullptr;
    MainWindowView* Main = nullptr;
    MainFrameView* Frame = nullptr;
    MarksView* Marks = nullptr;
    TempoView* Tempo = nullptr;
    KeyboardSetupView* KeyboardSetup = nullptr;
};

ViewHub& Views();
// No windows at all.
void ResetViews();

// The properties panel's channel, Const_NoValue without the panel.
inline std::int32_t CurrentPropertiesChannelID() {
    return Views().ChannelProperties ? Views().ChannelProperties->CurrentChannelID : Const_NoValue;
}

}  // namespace mvr
