/*
 * Stands in for the program's windows and its undo target, so that tests can read the calls made
 * to them as lines of text. Each double derives from a view interface and from Recorder, which
 * turns a call into one line and appends it to a log that the double refers to but does not own.
 * RecordingViews owns that log and the single windows and puts their addresses in the view hub;
 * the factory among them makes the editors that the channel table then owns. A test therefore
 * creates RecordingViews before it adds channels, and reads the log while that object is alive.
 * The fixture at the end puts the global model state back before and after each test, because the
 * channel table, the hub and the services are shared by all tests in the process.
 */
#pragma once
// Recording doubles of every window the channel table and the dispatcher tell,
// and of the undo pushes. Every call is written to one shared log as
// "who.Member(args)" so that tests can check what was told, to whom and in
// which order:
//   ev<ID>   the events editor of channel ID     au<ID>  its audio editor
//   pv<out>  an output curve editor (pan / vol)   apv     an audio channel's curve editor
//   list, props, mc, rec, main, marks, tempo, kb   the single windows
// The constructor installs everything; the destructor removes it again.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "support/RecordingUi.h"
#include "model/UndoPush.h"
#include "model/ViewInterfaces.h"

namespace mvr::test {

using CallLog = std::vector<std::string>;

inline std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}
inline std::string Num(std::int32_t v) { return std::to_string(v); }
// Pass texts to Log as std::string. A plain literal would convert to bool before it converts to
// std::string, and would be written as "1".
inline std::string Num(bool v) { return v ? "1" : "0"; }
inline std::string Num(const std::string& v) { return v; }
// Enum classes do not convert to a number by themselves, so this overload writes their numeric
// value, and a log line shows for instance "0" for the first enumerator of a default numbering.
template <typename E>
    requires std::is_enum_v<E>
std::string Num(E v) {
    return Num(static_cast<std::int32_t>(v));
}

// A recording double's side: writes "who.Member(arg,arg)" to the log, each
// argument as Num gives it (texts as they are). An empty name writes
// "Member(args)" alone.
class Recorder {
public:
    // The log is kept by reference, so it must outlive the recorder.
    Recorder(CallLog& log, std::string who) : log_(log), who_(std::move(who)) {}
    virtual ~Recorder() = default;

protected:
    // The name is asked for at each call and not fixed at construction, because an editor is made
    // first and gets its channel or output number afterwards.
    virtual std::string Who() const { return who_; }
    template <typename... A>
    void Log(const char* member, const A&... args) {
        // Log("EventMoved", 3, 1.5, 0.0) on the events editor of channel 3 gives
        // "ev3.EventMoved(3,1.5,0)". Commas go between arguments without a blank, and texts are
        // not escaped.
        std::string call = member;
        call += '(';
        bool first = true;
        ((call += (first ? "" : ","), call += Num(args), first = false), ...);
        call += ')';
        const std::string who = Who();
        log_.push_back(who.empty() ? call : who + "." + call);
    }
    // Open to derived classes because the view factory hands the same log on to the editors it
    // makes.
    CallLog& log_;

private:
    std::string who_;
};

// Recorder is a private base, so tests see the view interface and the plain fields but cannot
// write to the log through the double. The name passed to Recorder is empty because Who is
// overridden below.
class FakeEventsEditor : public EventsEditorView, Recorder {
public:
    FakeEventsEditor(CallLog& log, bool startHidden) : Recorder(log, ""), hidden(startHidden) {}
    // Starts as the factory was asked and is cleared by ShowEditor. No call sets it again.
    bool hidden;
    std::string caption;

    void SetCaption(const std::string& c) override {
        caption = c;
        Log("SetCaption", c);
    }
    void ShowEditor() override {
        hidden = false;
        Log("ShowEditor");
    }
    void CView_AddChannel_wCondition(std::int32_t id) override { Log("CView_AddChannel_wCondition", id); }
    void CView_UpdateChannel(std::int32_t id) override { Log("CView_UpdateChannel", id); }
    void CView_HideEventsFromChannel(std::int32_t id) override { Log("CView_HideEventsFromChannel", id); }
    void UpdateTimeRule() override { Log("UpdateTimeRule"); }
    void UpdateMCNotesRule() override { Log("UpdateMCNotesRule"); }
    void Show_RefLines() override { Log("Show_RefLines"); }
    void Hide_RefLines() override { Log("Hide_RefLines"); }
    void Update_RefLabels_Captions() override { Log("Update_RefLabels_Captions"); }
    void Update_HScrollBar() override { Log("Update_HScrollBar"); }
    void LoadMarks() override { Log("LoadMarks"); }
    void Align_SetAlignForDrums() override { Log("Align_SetAlignForDrums"); }
    void AddEvent(std::int32_t id, std::int32_t index, bool rec, bool select) override {
        Log("AddEvent", id, index, rec, select);
    }
    void EventDeleted(std::int32_t id) override { Log("EventDeleted", id); }
    void EventMoved(std::int32_t id, double t, double add) override { Log("EventMoved", id, t, add); }
    void EventResized(std::int32_t id, double l, double add) override { Log("EventResized", id, l, add); }
    void EventNoteChanged(std::int32_t id, std::int32_t n, std::int32_t add) override {
        Log("EventNoteChanged", id, n, add);
    }
    void EventPropertiesChanged(std::int32_t id) override { Log("EventPropertiesChanged", id); }
    void LoadData_From_ChannelClass() override { Log("LoadData_From_ChannelClass"); }
    void PlayPos_Set(double t) override { Log("PlayPos_Set", t); }
    void UNDO_Create_SelectedIDs_List() override { Log("UNDO_Create_SelectedIDs_List"); }
    void UNDO_Load_SelectedIDs_List() override { Log("UNDO_Load_SelectedIDs_List"); }
    void Update_View() override { Log("Update_View"); }

private:
    // ChannelID belongs to the view and is filled in by whoever creates the editor. A call made
    // before that is logged under the value the field had then.
    std::string Who() const override { return "ev" + std::to_string(ChannelID); }
};

class FakeAudioEditor : public AudioEditorView, Recorder {
public:
    FakeAudioEditor(CallLog& log, bool startHidden) : Recorder(log, ""), hidden(startHidden) {}
    bool hidden;
    std::string caption;

    void SetCaption(const std::string& c) override {
        caption = c;
        Log("SetCaption", c);
    }
    void ShowEditor() override {
        hidden = false;
        Log("ShowEditor");
    }
    void AddEvent_From_ChannelClass(std::int32_t ei, std::int32_t index, bool find, bool select) override {
        Log("AddEvent_From_ChannelClass", ei, index, find, select);
    }
    void EventDeleted(std::int32_t id) override { Log("EventDeleted", id); }
    void LoadData_From_CC(bool keep) override { Log("LoadData_From_CC", keep); }
    void UpdateView() override { Log("UpdateView"); }
    void UpdateHScrollBar() override { Log("UpdateHScrollBar"); }
    void UpdateRecMarkers() override { Log("UpdateRecMarkers"); }
    void UpdatePlayCursor(bool scroll) override { Log("UpdatePlayCursor", scroll); }
    void LoadMarks() override { Log("LoadMarks"); }

private:
    std::string Who() const override { return "au" + std::to_string(ChannelID); }
};

class FakePanVolEditor : public PanVolEditorView, Recorder {
public:
    explicit FakePanVolEditor(CallLog& log) : Recorder(log, "") {}
    std::string caption;

    void SetCaption(const std::string& c) override {
        caption = c;
        Log("SetCaption", c);
    }
    void ShowEditor() override { Log("ShowEditor"); }
    void LoadData_From_Class() override { Log("LoadData_From_Class"); }
    void UpdateView() override { Log("UpdateView"); }
    void Update_HScrollBar() override { Log("Update_HScrollBar"); }
    void SetControlColors(std::int32_t m) override { Log("SetControlColors", m); }
    void ShowTimeLine(double t) override { Log("ShowTimeLine", t); }
    void LoadMarks() override { Log("LoadMarks"); }
    void UpdateEventsView() override { Log("UpdateEventsView"); }

private:
    // The prefix follows the editor's mode at the time of the call: output 0 with WMode 1 gives
    // "pv0pan", and an audio channel with ID 3 and WMode 0 gives "apv3vol". PCMAudio_Mode and the
    // numbers must be set before the first logged call.
    std::string Who() const override {
        const std::string who = PCMAudio_Mode ? "apv" + std::to_string(Aud_ChannelID) : "pv" + std::to_string(OutChannel);
        return who + (WMode == 1 ? "pan" : "vol");
    }
};

class FakeChannelsList : public ChannelsListView, Recorder {
public:
    explicit FakeChannelsList(CallLog& log) : Recorder(log, "list") {}
    void AddNew_Channel(std::int32_t id, bool last) override { Log("AddNew_Channel", id, last); }
    void Channel_Deleted(std::int32_t id) override { Log("Channel_Deleted", id); }
    void Channel_Mute_Changed(std::int32_t id, bool v) override { Log("Channel_Mute_Changed", id, v); }
    void Channel_Solo_Changed(std::int32_t id, bool v) override { Log("Channel_Solo_Changed", id, v); }
    // Arguments are logged in the order of the signature with the bool as 1 or 0, so a visible
    // status with 3 reads "list.SetInfoStatus(1,3)".
    void SetInfoStatus(bool vis, std::int32_t n) override { Log("SetInfoStatus", vis, n); }
    void UpdateChannelsName(std::int32_t id, const std::string& n) override { Log("UpdateChannelsName", id, n); }
    void UpdateChannelsView() override { Log("UpdateChannelsView"); }
    void UpdatePatches_From_GlobalChannels() override { Log("UpdatePatches_From_GlobalChannels"); }
    void UpdateVolume_From_GlobalChannels() override { Log("UpdateVolume_From_GlobalChannels"); }
};

class FakeChannelProperties : public ChannelPropertiesView, Recorder {
public:
    explicit FakeChannelProperties(CallLog& log) : Recorder(log, "props") {}
    void ShowPanel() override { Log("ShowPanel"); }
    void ChannelDeleted(std::int32_t id) override { Log("ChannelDeleted", id); }
    void PatchChanged(std::int32_t id, std::int32_t v) override { Log("PatchChanged", id, v); }
    void IntensityChanged(std::int32_t id, std::int32_t v) override { Log("IntensityChanged", id, v); }
    void VolumeChanged(std::int32_t id, std::int32_t v) override { Log("VolumeChanged", id, v); }
    void PanChanged(std::int32_t id, std::int32_t v) override { Log("PanChanged", id, v); }
    void NameChanged(std::int32_t id, const std::string& n) override { Log("NameChanged", id, n); }
    void SoloChanged(std::int32_t id, bool v) override { Log("SoloChanged", id, v); }
    void MuteChanged(std::int32_t id, bool v) override { Log("MuteChanged", id, v); }
    void OutputChannel_Changed(std::int32_t id, std::int32_t v) override { Log("OutputChannel_Changed", id, v); }
    void UpdateChannelProperties() override { Log("UpdateChannelProperties"); }
    void UpdateFX(std::int32_t id) override { Log("UpdateFX", id); }
    void UpdateVSTDsp(std::int32_t id) override { Log("UpdateVSTDsp", id); }
    // Changes state as well as logging: code that reads CurrentChannelID after this call finds
    // Const_NoValue, and so no channel selected.
    void UnselectChannel() override {
        CurrentChannelID = Const_NoValue;
        Log("UnselectChannel");
    }
    void wbButton1_Click() override { Log("wbButton1_Click"); }
    void wbButton3_Click() override { Log("wbButton3_Click"); }
    void wbButton6_Click(std::int32_t i) override { Log("wbButton6_Click", i); }
};

class FakeMusicCreator : public MusicCreatorView, Recorder {
public:
    explicit FakeMusicCreator(CallLog& log) : Recorder(log, "mc") {}
    // Set by the test before the call. Questions such as this one are answered from a field and
    // leave no line in the log, so they do not disturb comparisons of the whole log.
    std::int32_t beatsLength = 0;  // what GetMCData_BeatsLength answers
    void msgPatchChanged(std::int32_t id, std::int32_t v) override { Log("msgPatchChanged", id, v); }
    void msgMuteStatusChanged(std::int32_t id, bool v) override { Log("msgMuteStatusChanged", id, v); }
    void msgSoloStatusChanged(std::int32_t id, bool v) override { Log("msgSoloStatusChanged", id, v); }
    void msgVolumeChanged(std::int32_t id, std::int32_t v) override { Log("msgVolumeChanged", id, v); }
    void msgUpdateAllPanValues() override { Log("msgUpdateAllPanValues"); }
    void SetTempoText(const std::string& t) override { Log("SetTempoText", t); }
    void Update_View() override { Log("Update_View"); }
    void UpdateMarksComboBox() override { Log("UpdateMarksComboBox"); }
    void UpdatePlayPos(double t, bool s) override { Log("UpdatePlayPos", t, s); }
    void View_UpdateMarks() override { Log("View_UpdateMarks"); }
    void ShowNormalAndFocus() override { Log("ShowNormalAndFocus"); }
    std::int32_t GetMCData_BeatsLength() override { return beatsLength; }
    void BarNotes_SetChord(std::int32_t b, std::int32_t n, std::int32_t t) override { Log("BarNotes_SetChord", b, n, t); }
    void Bars_AddFreeBars(std::int32_t s, std::int32_t n) override { Log("Bars_AddFreeBars", s, n); }
    void Bars_DeleteBars(std::int32_t s, std::int32_t n) override { Log("Bars_DeleteBars", s, n); }
    void View_UpdateTrackList() override { Log("View_UpdateTrackList"); }
    // The arrangement an undo step saves and loads: this text, in the file named.
    std::string arrangement = "arrangement 0";
    // The call is logged before the file is opened, so the log shows the attempt even when the
    // file cannot be written. In that case the function returns without any report.
    void UNDO_SaveToFile(const std::string& f) override {
        Log("UNDO_SaveToFile", f);
        std::FILE* out = std::fopen(f.c_str(), "wb");
        if (!out) return;
        std::fputs(arrangement.c_str(), out);
        std::fclose(out);
    }
    // When the file cannot be opened the arrangement stays as it was, so a test can tell a failed
    // load by the unchanged text.
    void UNDO_LoadFromFile(const std::string& f) override {
        Log("UNDO_LoadFromFile", f);
        std::FILE* in = std::fopen(f.c_str(), "rb");
        if (!in) return;
        char buf[256] = {};
        // Reads at most 255 bytes, so an arrangement text longer than that comes back cut. Keep
        // the texts used in tests short.
        const std::size_t n = std::fread(buf, 1, sizeof buf - 1, in);
        std::fclose(in);
        arrangement.assign(buf, n);
    }
    void SetToolbarButtonCaption(std::int32_t i, const std::string& c) override { Log("SetToolbarButtonCaption", i, c); }
    void LoadFile_UpdateView() override { Log("LoadFile_UpdateView"); }
    void SetHelpFile(const std::string& p) override { Log("SetHelpFile", p); }
    void LoadHelp_BasedOnChannels() override { Log("LoadHelp_BasedOnChannels"); }
    std::int32_t windowState = 0;  // what WindowState answers
    std::int32_t WindowState() override { return windowState; }
    void ShowAtStartUp(std::int32_t s) override { Log("ShowAtStartUp", s); }
};

class FakeRecorder : public RecorderView, Recorder {
public:
    explicit FakeRecorder(CallLog& log) : Recorder(log, "rec") {}
    std::string lengthText;
    // Keeps the latest text beside the log line, so a test can check the final value without
    // searching the log.
    void SetLengthText(const std::string& t) override {
        lengthText = t;
        Log("SetLengthText", t);
    }
    void ChannelDeleted(std::int32_t id) override { Log("ChannelDeleted", id); }
    void NameChanged(std::int32_t id) override { Log("NameChanged", id); }
    void UpdateTimeDisplay(double p) override { Log("UpdateTimeDisplay", p); }
    void UpdateTitle(std::int32_t id) override { Log("UpdateTitle", id); }
    // The option is logged by its number, so inserting an enumerator in the middle of
    // RecorderOption changes the expected lines.
    void SetOptionCheck(RecorderOption o, std::int32_t v) override { Log("SetOptionCheck", o, v); }
    void SetScrollEventsEditor(bool on) override { Log("SetScrollEventsEditor", on); }
    void UnselectChannel() override { Log("UnselectChannel"); }
};

class FakeMainWindow : public MainWindowView, Recorder {
public:
    explicit FakeMainWindow(CallLog& log) : Recorder(log, "main") {}
    std::string lengthText;
    void ChannelMuteChanged() override { Log("ChannelMuteChanged"); }
    void ChannelSoloChanged() override { Log("ChannelSoloChanged"); }
    void SetSpeedLabel(const std::string& t) override { Log("SetSpeedLabel", t); }
    void SetLengthText(const std::string& t) override {
        lengthText = t;
        Log("SetLengthText", t);
    }
    void SetTempoText(const std::string& t) override { Log("SetTempoText", t); }
    void SetMenuCheck(OptionMenuEntry e, bool c) override { Log("SetMenuCheck", e, c); }
    void SetOptionPicture(std::int32_t i, bool on) override { Log("SetOptionPicture", i, on); }
    void SetEditMenuEntry(std::int32_t i, const std::string& c, bool on) override { Log("SetEditMenuEntry", i, c, on); }
    void SetToolbarButtonCaption(std::int32_t i, const std::string& c) override { Log("SetToolbarButtonCaption", i, c); }
    void CoolToolBar1_ButtonClicked(std::int32_t i) override { Log("CoolToolBar1_ButtonClicked", i); }
    void CoolToolBar2_ButtonClicked(std::int32_t i) override { Log("CoolToolBar2_ButtonClicked", i); }
    void SetSongKeyText(const std::string& t) override { Log("SetSongKeyText", t); }
};

class FakeMainFrame : public MainFrameView, Recorder {
public:
    // Logs as "frame", a name of its own beside "main", so SetCaption here is not mixed up with
    // calls to the main window.
    explicit FakeMainFrame(CallLog& log) : Recorder(log, "frame") {}
    std::string caption;
    void SetCaption(const std::string& c) override {
        caption = c;
        Log("SetCaption", c);
    }
    void LockUpdate(bool freeze) override { Log("LockUpdate", freeze); }
    void ShowStatus(const std::string& a, const std::string& b, bool visible) override { Log("ShowStatus", a, b, visible); }
    void UnloadStatus() override { Log("UnloadStatus"); }
    void Enable_And_SetFocus() override { Log("Enable_And_SetFocus"); }
};

class FakeMarks : public MarksView, Recorder {
public:
    // The name is what tells this window's Update_View from the calls of the same name on the
    // tempo window and the music creator.
    explicit FakeMarks(CallLog& log) : Recorder(log, "marks") {}
    void Update_View() override { Log("Update_View"); }
};

class FakeTempo : public TempoView, Recorder {
public:
    explicit FakeTempo(CallLog& log) : Recorder(log, "tempo") {}
    void Update_View() override { Log("Update_View"); }
};

class FakeKeyboardSetup : public KeyboardSetupView, Recorder {
public:
    explicit FakeKeyboardSetup(CallLog& log) : Recorder(log, "kb") {}
    // Answered by CurSettingsFile and not changed by LoadKeyboardSettings, which only logs. A test
    // that needs another current file sets this field itself.
    std::string settingsFile = "default";
    void UpdateChannelStyle(std::int32_t s, std::int32_t id, bool extra) override {
        Log("UpdateChannelStyle", s, id, extra);
    }
    void SaveStyleSettings(std::int32_t id) override { Log("SaveStyleSettings", id); }
    std::string CurSettingsFile() const override { return settingsFile; }
    void LoadKeyboardSettings(const std::string& f) override { Log("LoadKeyboardSettings", f); }
};

class FakeViewFactory : public ViewFactory, Recorder {
public:
    explicit FakeViewFactory(CallLog& log) : Recorder(log, "factory") {}
    // The log line comes before the editor exists, so creation stands ahead of every call to the
    // new editor. The caller owns the result, and the editor writes to the factory's log.
    std::unique_ptr<EventsEditorView> CreateEventsEditor(bool hidden) override {
        Log("CreateEventsEditor", hidden);
        return std::make_unique<FakeEventsEditor>(log_, hidden);
    }
    std::unique_ptr<AudioEditorView> CreateAudioEditor(bool hidden) override {
        Log("CreateAudioEditor", hidden);
        return std::make_unique<FakeAudioEditor>(log_, hidden);
    }
    // Unlike the two functions above, this one writes no line, so the log does not show that a
    // curve editor was created.
    std::unique_ptr<PanVolEditorView> CreatePanVolEditor() override { return std::make_unique<FakePanVolEditor>(log_); }
};

// A base class and not a member of FakeUndo, because bases are built in order and before members.
// The log must exist before the Recorder base takes its reference to it.
struct UndoSteps {
    CallLog steps;
};

// The undo pushes, written to `steps` without a name in front, or to a shared
// log as "undo.Push(...)" where their order among the windows' calls matters.
class FakeUndo : public UndoPushTarget, public UndoSteps, Recorder {
public:
    // Installing returns the target that was active before, which is kept so that the destructor
    // can put it back.
    FakeUndo() : Recorder(steps, "") { previous_ = InstallUndoPushTarget(this); }
    // Writes to the given log instead, so `steps` stays empty in an object made this way.
    explicit FakeUndo(CallLog& log) : Recorder(log, "undo") { previous_ = InstallUndoPushTarget(this); }
    // Puts the former target back, so nested objects must go in the reverse order of their
    // creation. Otherwise a destroyed one could be installed again.
    ~FakeUndo() override { InstallUndoPushTarget(previous_); }

    // Logged as Kind(Index,Param,Caption), with only what the kind reads.
    UndoPushResult Push(const UndoPushRequest& r) override {
        // The description of the kind decides which fields are logged, so a number that the kind
        // does not read cannot make two equal pushes look different.
        const UndoPushKindInfo& k = DescribeUndoPush(r.What);
        if (k.UsesIndex && k.UsesParam) Log(k.Name, r.Index, r.Param, r.Caption);
        else if (k.UsesIndex) Log(k.Name, r.Index, r.Caption);
        else Log(k.Name, r.Caption);
        return result;
    }
    // What every push answers.
    UndoPushResult result;
    void PopUndoStep() override { Log("Pop"); }

private:
    UndoPushTarget* previous_;
};

// Every window, installed in the view hub for the lifetime of the object.
class RecordingViews {
public:
    RecordingViews()
        : factory(log), list(log), props(log), mc(log), rec(log), main(log), frame(log), marks(log), tempo(log),
          kb(log) {
        // Runs last, when all doubles exist. The hub gets plain pointers into this object and owns
        // none of them.
        Install();
    }
    // Takes the pointers out of the hub before the doubles are destroyed. An editor still held by
    // the channel table refers to this log too, so it must not be told anything after this object
    // is gone.
    ~RecordingViews() { ResetViews(); }
    // A copy would have doubles that still write to the first object's log, while the hub went on
    // pointing to the first object's windows.
    RecordingViews(const RecordingViews&) = delete;
    RecordingViews& operator=(const RecordingViews&) = delete;

    // Installs the windows again (after something reset the hub).
    void Install() {
        ViewHub& v = Views();
        v.Factory = &factory;
        v.ChannelsList = &list;
        v.ChannelProperties = &props;
        v.MusicCreator = &mc;
        v.Recorder = &rec;
        v.Main = &main;
        v.Frame = &frame;
        v.Marks = &marks;
        v.Tempo = &tempo;
        v.KeyboardSetup = &kb;
    }

    // Declared before the doubles because members are built in this order and destroyed in
    // reverse, so the log is there for as long as they refer to it.
    CallLog log;
    FakeViewFactory factory;
    FakeChannelsList list;
    FakeChannelProperties props;
    FakeMusicCreator mc;
    FakeRecorder rec;
    FakeMainWindow main;
    FakeMainFrame frame;
    FakeMarks marks;
    FakeTempo tempo;
    FakeKeyboardSetup kb;

    // The log lines that start with a prefix ("ev3.", "list.").
    CallLog With(const std::string& prefix) const {
        // Give the prefix with its dot: "ev1" would also match the lines of "ev10", while "ev1."
        // does not. The lines keep their order.
        CallLog out;
        for (const auto& s : log)
            if (s.compare(0, prefix.size(), prefix) == 0) out.push_back(s);
        return out;
    }
    std::size_t Count(const std::string& line) const {
        return static_cast<std::size_t>(std::count(log.begin(), log.end(), line));
    }
    bool Has(const std::string& line) const { return Count(line) > 0; }
    // Position of the first line equal to `line`; log.size() when absent.
    std::size_t IndexOf(const std::string& line) const {
        // A missing line gives the largest index, so IndexOf(a) < IndexOf(b) also holds when b was
        // not logged. Check Has for b as well.
        return static_cast<std::size_t>(std::find(log.begin(), log.end(), line) - log.begin());
    }
};

// The events editor / audio editor / curve editor of a slot, as the table holds it.
inline FakeEventsEditor* EventsEditorOf(std::int32_t slot) {
    // The cast is right only for editors made by FakeViewFactory. A slot without an editor gives
    // null, and the argument is a table slot, not a channel ID.
    return static_cast<FakeEventsEditor*>(ChannelObjects[static_cast<std::size_t>(slot)].EventsEditor.get());
}
inline FakeAudioEditor* AudioEditorOf(std::int32_t slot) {
    return static_cast<FakeAudioEditor*>(ChannelObjects[static_cast<std::size_t>(slot)].AudioEditor.get());
}

// Opens an output's pan (wMode 1) or volume (0) curve editor as the opening
// messages do, for tests of what the table tells open editors.
inline FakePanVolEditor* OpenOutputCurveEditor(CallLog& log, std::int32_t out, std::int32_t wMode) {
    // The mode picks the array and the output number picks the slot in it. Any value other than 1
    // means volume, here and for the map below.
    CurveEditorSlot& slot = (wMode == 1 ? OutputPanEditors : OutputVolumeEditors)[static_cast<std::size_t>(out)];
    auto editor = std::make_unique<FakePanVolEditor>(log);
    editor->OutChannel = out;
    editor->OutChannelI = out;
    editor->WMode = wMode;
    editor->pv = &(wMode == 1 ? OutputPanMaps : OutputVolumeMaps)[static_cast<std::size_t>(out)];
    // Taken before the move, which leaves `editor` empty. The slot owns the window from then on,
    // so the returned pointer is good only until the slot lets it go.
    FakePanVolEditor* raw = editor.get();
    slot.Editor = std::move(editor);
    // The flag is kept beside the pointer, with -1 for true, and both must be set for the slot to
    // look like an opened editor.
    slot.Open = -1;
    return raw;
}

// The same for an audio channel's own curve (0 volume, 1 pan).
inline FakePanVolEditor* OpenAudioCurveEditor(CallLog& log, std::int32_t channelID, std::int32_t curve) {
    // The channel must be an audio channel that has its curve slot. For any other ID the search
    // answers -1, which would become a huge index here.
    AudioPanVolSlot& s = AudioPanVolTable[static_cast<std::size_t>(AudioPanVol_FindSlot(channelID))];
    auto editor = std::make_unique<FakePanVolEditor>(log);
    editor->PCMAudio_Mode = true;
    editor->Aud_ChannelID = channelID;
    editor->WMode = curve;
    // The curve stays owned by the slot, and the editor only points to it. The editor must
    // therefore not use it after the channel is removed.
    editor->pv = curve == 1 ? s.PanCurve.get() : s.VolumeCurve.get();
    FakePanVolEditor* raw = editor.get();
    if (curve == 1) {
        s.PanEditor = std::move(editor);
        s.PanEditorOpen = -1;
    } else {
        s.VolumeEditor = std::move(editor);
        s.VolumeEditorOpen = -1;
    }
    return raw;
}

// A clean project: no channels, the outputs' defaults (output 9 the drums),
// empty patch lists, no windows, no services, message boxes recorded.
class ChannelTableTest : public ::testing::Test {
protected:
    // Cleaning on both sides keeps a test independent of what ran before it, and leaves nothing
    // behind even when an assertion ended the test early.
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }

    static void Clean() {
        ResetModelGlobals();
        ResetModelServices();
        TempoMap.Clear();
        ResetViews();
        ResetGlobalChannels();
        // Empty services also drop callbacks that refer to local variables of the finished test.
        ChannelServices() = ChannelManagerServices{};
        InitOutputChannels();
        CreatePatchLists();
    }
    // A MIDI channel with the next free ID; returns its slot.
    static std::int32_t AddMidi(const std::string& name = "") {
        // Slot -1 asks for the first free slot, and an empty name for an automatic one. The result
        // is -1 when the table is full, so check it before using it as an index.
        return AddChannel(GetFreeChannelID(), false, -1, false, name);
    }
    static std::int32_t AddAudio(const std::string& name = "") {
        return AddChannel(GetFreeChannelID(), true, -1, false, name);
    }
    // Gives the live record, so writing to it changes the table directly. The slot is not checked,
    // and -1 would become a huge index.
    static ChannelRecord& Rec(std::int32_t slot) { return ChannelTable[static_cast<std::size_t>(slot)]; }
    static std::int32_t IDOf(std::int32_t slot) { return Rec(slot).ChannelID; }
    static std::int32_t StartValue(const PanVol_Class& curve, std::int32_t pointIndex = 0) {
        // The value starts at -1, so a call that writes nothing cannot pass for the expected 64 or
        // 124. ID and time are needed for the call but not used.
        std::int32_t id = 0, value = -1;
        double t = 0;
        curve.Get_Point_Data(pointIndex, id, value, t);
        return value;
    }

    // Built before SetUp and destroyed after TearDown, so it is in place during both runs of
    // Clean.
    RecordingUi ui;
};

}  // namespace mvr::test
