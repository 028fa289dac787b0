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
#include <vector>

#include <gtest/gtest.h>

#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"
#include "output/OutputChannels.h"
#include "output/PatchLists.h"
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
inline std::string Num(bool v) { return v ? "1" : "0"; }

class FakeEventsEditor : public EventsEditorView {
public:
    FakeEventsEditor(CallLog& log, bool startHidden) : hidden(startHidden), log_(log) {}
    bool hidden;
    std::string caption;

    void SetCaption(const std::string& c) override {
        caption = c;
        Log("SetCaption(" + c + ")");
    }
    void ShowEditor() override {
        hidden = false;
        Log("ShowEditor()");
    }
    void CView_AddChannel_wCondition(std::int32_t id) override { Log("CView_AddChannel_wCondition(" + Num(id) + ")"); }
    void CView_UpdateChannel(std::int32_t id) override { Log("CView_UpdateChannel(" + Num(id) + ")"); }
    void CView_HideEventsFromChannel(std::int32_t id) override { Log("CView_HideEventsFromChannel(" + Num(id) + ")"); }
    void UpdateTimeRule() override { Log("UpdateTimeRule()"); }
    void UpdateMCNotesRule() override { Log("UpdateMCNotesRule()"); }
    void Show_RefLines() override { Log("Show_RefLines()"); }
    void Hide_RefLines() override { Log("Hide_RefLines()"); }
    void Update_RefLabels_Captions() override { Log("Update_RefLabels_Captions()"); }
    void Update_HScrollBar() override { Log("Update_HScrollBar()"); }
    void LoadMarks() override { Log("LoadMarks()"); }
    void Align_SetAlignForDrums() override { Log("Align_SetAlignForDrums()"); }
    void AddEvent(std::int32_t id, std::int32_t index, bool rec, bool select) override {
        Log("AddEvent(" + Num(id) + "," + Num(index) + "," + Num(rec) + "," + Num(select) + ")");
    }
    void EventDeleted(std::int32_t id) override { Log("EventDeleted(" + Num(id) + ")"); }
    void EventMoved(std::int32_t id, double t, double add) override {
        Log("EventMoved(" + Num(id) + "," + Num(t) + "," + Num(add) + ")");
    }
    void EventResized(std::int32_t id, double l, double add) override {
        Log("EventResized(" + Num(id) + "," + Num(l) + "," + Num(add) + ")");
    }
    void EventNoteChanged(std::int32_t id, std::int32_t n, std::int32_t add) override {
        Log("EventNoteChanged(" + Num(id) + "," + Num(n) + "," + Num(add) + ")");
    }
    void EventPropertiesChanged(std::int32_t id) override { Log("EventPropertiesChanged(" + Num(id) + ")"); }
    void LoadData_From_ChannelClass() override { Log("LoadData_From_ChannelClass()"); }
    void PlayPos_Set(double t) override { Log("PlayPos_Set(" + Num(t) + ")"); }
    void UNDO_Create_SelectedIDs_List() override { Log("UNDO_Create_SelectedIDs_List()"); }
    void UNDO_Load_SelectedIDs_List() override { Log("UNDO_Load_SelectedIDs_List()"); }
    void Update_View() override { Log("Update_View()"); }

private:
    void Log(const std::string& s) { log_.push_back("ev" + std::to_string(ChannelID) + "." + s); }
    CallLog& log_;
};

class FakeAudioEditor : public AudioEditorView {
public:
    FakeAudioEditor(CallLog& log, bool startHidden) : hidden(startHidden), log_(log) {}
    bool hidden;
    std::string caption;

    void SetCaption(const std::string& c) override {
        caption = c;
        Log("SetCaption(" + c + ")");
    }
    void ShowEditor() override {
        hidden = false;
        Log("ShowEditor()");
    }
    void AddEvent_From_ChannelClass(std::int32_t ei, std::int32_t index, bool find, bool select) override {
        Log("AddEvent_From_ChannelClass(" + Num(ei) + "," + Num(index) + "," + Num(find) + "," + Num(select) + ")");
    }
    void EventDeleted(std::int32_t id) override { Log("EventDeleted(" + Num(id) + ")"); }
    void LoadData_From_CC(bool keep) override { Log("LoadData_From_CC(" + Num(keep) + ")"); }
    void UpdateView() override { Log("UpdateView()"); }
    void UpdateHScrollBar() override { Log("UpdateHScrollBar()"); }
    void UpdateRecMarkers() override { Log("UpdateRecMarkers()"); }
    void UpdatePlayCursor(bool scroll) override { Log("UpdatePlayCursor(" + Num(scroll) + ")"); }
    void LoadMarks() override { Log("LoadMarks()"); }

private:
    void Log(const std::string& s) { log_.push_back("au" + std::to_string(ChannelID) + "." + s); }
    CallLog& log_;
};

class FakePanVolEditor : public PanVolEditorView {
public:
    explicit FakePanVolEditor(CallLog& log) : log_(log) {}
    std::string caption;

    void SetCaption(const std::string& c) override {
        caption = c;
        Log("SetCaption(" + c + ")");
    }
    void ShowEditor() override { Log("ShowEditor()"); }
    void LoadData_From_Class() override { Log("LoadData_From_Class()"); }
    void UpdateView() override { Log("UpdateView()"); }
    void Update_HScrollBar() override { Log("Update_HScrollBar()"); }
    void SetControlColors(std::int32_t m) override { Log("SetControlColors(" + Num(m) + ")"); }
    void ShowTimeLine(double t) override { Log("ShowTimeLine(" + Num(t) + ")"); }
    void LoadMarks() override { Log("LoadMarks()"); }
    void UpdateEventsView() override { Log("UpdateEventsView()"); }

private:
    void Log(const std::string& s) {
        const std::string who = PCMAudio_Mode ? "apv" + std::to_string(Aud_ChannelID)
                                              : "pv" + std::to_string(OutChannel);
        log_.push_back(who + (WMode == 1 ? "pan." : "vol.") + s);
    }
    CallLog& log_;
};

class FakeChannelsList : public ChannelsListView {
public:
    explicit FakeChannelsList(CallLog& log) : log_(log) {}
    void AddNew_Channel(std::int32_t id, bool last) override { L("AddNew_Channel(" + Num(id) + "," + Num(last) + ")"); }
    void Channel_Deleted(std::int32_t id) override { L("Channel_Deleted(" + Num(id) + ")"); }
    void Channel_Mute_Changed(std::int32_t id, bool v) override { L("Channel_Mute_Changed(" + Num(id) + "," + Num(v) + ")"); }
    void Channel_Solo_Changed(std::int32_t id, bool v) override { L("Channel_Solo_Changed(" + Num(id) + "," + Num(v) + ")"); }
    void SetInfoStatus(bool vis, std::int32_t n) override { L("SetInfoStatus(" + Num(vis) + "," + Num(n) + ")"); }
    void UpdateChannelsName(std::int32_t id, const std::string& n) override { L("UpdateChannelsName(" + Num(id) + "," + n + ")"); }
    void UpdateChannelsView() override { L("UpdateChannelsView()"); }
    void UpdatePatches_From_GlobalChannels() override { L("UpdatePatches_From_GlobalChannels()"); }
    void UpdateVolume_From_GlobalChannels() override { L("UpdateVolume_From_GlobalChannels()"); }

private:
    void L(const std::string& s) { log_.push_back("list." + s); }
    CallLog& log_;
};

class FakeChannelProperties : public ChannelPropertiesView {
public:
    explicit FakeChannelProperties(CallLog& log) : log_(log) {}
    void ShowPanel() override { L("ShowPanel()"); }
    void ChannelDeleted(std::int32_t id) override { L("ChannelDeleted(" + Num(id) + ")"); }
    void PatchChanged(std::int32_t id, std::int32_t v) override { L("PatchChanged(" + Num(id) + "," + Num(v) + ")"); }
    void IntensityChanged(std::int32_t id, std::int32_t v) override { L("IntensityChanged(" + Num(id) + "," + Num(v) + ")"); }
    void VolumeChanged(std::int32_t id, std::int32_t v) override { L("VolumeChanged(" + Num(id) + "," + Num(v) + ")"); }
    void PanChanged(std::int32_t id, std::int32_t v) override { L("PanChanged(" + Num(id) + "," + Num(v) + ")"); }
    void NameChanged(std::int32_t id, const std::string& n) override { L("NameChanged(" + Num(id) + "," + n + ")"); }
    void SoloChanged(std::int32_t id, bool v) override { L("SoloChanged(" + Num(id) + "," + Num(v) + ")"); }
    void MuteChanged(std::int32_t id, bool v) override { L("MuteChanged(" + Num(id) + "," + Num(v) + ")"); }
    void OutputChannel_Changed(std::int32_t id, std::int32_t v) override { L("OutputChannel_Changed(" + Num(id) + "," + Num(v) + ")"); }
    void UpdateChannelProperties() override { L("UpdateChannelProperties()"); }
    void UpdateFX(std::int32_t id) override { L("UpdateFX(" + Num(id) + ")"); }
    void UpdateVSTDsp(std::int32_t id) override { L("UpdateVSTDsp(" + Num(id) + ")"); }

private:
    void L(const std::string& s) { log_.push_back("props." + s); }
    CallLog& log_;
};

class FakeMusicCreator : public MusicCreatorView {
public:
    explicit FakeMusicCreator(CallLog& log) : log_(log) {}
    std::int32_t beatsLength = 0;  // what GetMCData_BeatsLength answers
    void msgPatchChanged(std::int32_t id, std::int32_t v) override { L("msgPatchChanged(" + Num(id) + "," + Num(v) + ")"); }
    void msgMuteStatusChanged(std::int32_t id, bool v) override { L("msgMuteStatusChanged(" + Num(id) + "," + Num(v) + ")"); }
    void msgSoloStatusChanged(std::int32_t id, bool v) override { L("msgSoloStatusChanged(" + Num(id) + "," + Num(v) + ")"); }
    void msgVolumeChanged(std::int32_t id, std::int32_t v) override { L("msgVolumeChanged(" + Num(id) + "," + Num(v) + ")"); }
    void msgUpdateAllPanValues() override { L("msgUpdateAllPanValues()"); }
    void SetTempoText(const std::string& t) override { L("SetTempoText(" + t + ")"); }
    void Update_View() override { L("Update_View()"); }
    void UpdateMarksComboBox() override { L("UpdateMarksComboBox()"); }
    void UpdatePlayPos(double t, bool s) override { L("UpdatePlayPos(" + Num(t) + "," + Num(s) + ")"); }
    void View_UpdateMarks() override { L("View_UpdateMarks()"); }
    std::int32_t GetMCData_BeatsLength() override { return beatsLength; }
    void BarNotes_SetChord(std::int32_t b, std::int32_t n, std::int32_t t) override {
        L("BarNotes_SetChord(" + Num(b) + "," + Num(n) + "," + Num(t) + ")");
    }
    void Bars_AddFreeBars(std::int32_t s, std::int32_t n) override { L("Bars_AddFreeBars(" + Num(s) + "," + Num(n) + ")"); }
    void Bars_DeleteBars(std::int32_t s, std::int32_t n) override { L("Bars_DeleteBars(" + Num(s) + "," + Num(n) + ")"); }

private:
    void L(const std::string& s) { log_.push_back("mc." + s); }
    CallLog& log_;
};

class FakeRecorder : public RecorderView {
public:
    explicit FakeRecorder(CallLog& log) : log_(log) {}
    std::string lengthText;
    void SetLengthText(const std::string& t) override {
        lengthText = t;
        L("SetLengthText(" + t + ")");
    }
    void ChannelDeleted(std::int32_t id) override { L("ChannelDeleted(" + Num(id) + ")"); }
    void NameChanged(std::int32_t id) override { L("NameChanged(" + Num(id) + ")"); }
    void UpdateTimeDisplay(double p) override { L("UpdateTimeDisplay(" + Num(p) + ")"); }
    void UpdateTitle(std::int32_t id) override { L("UpdateTitle(" + Num(id) + ")"); }
    void SetOptionCheck(RecorderOption o, std::int32_t v) override {
        L("SetOptionCheck(" + Num(static_cast<std::int32_t>(o)) + "," + Num(v) + ")");
    }
    void SetScrollEventsEditor(bool on) override { L("SetScrollEventsEditor(" + Num(on) + ")"); }

private:
    void L(const std::string& s) { log_.push_back("rec." + s); }
    CallLog& log_;
};

class FakeMainWindow : public MainWindowView {
public:
    explicit FakeMainWindow(CallLog& log) : log_(log) {}
    std::string lengthText;
    void ChannelMuteChanged() override { L("ChannelMuteChanged()"); }
    void ChannelSoloChanged() override { L("ChannelSoloChanged()"); }
    void SetSpeedLabel(const std::string& t) override { L("SetSpeedLabel(" + t + ")"); }
    void SetLengthText(const std::string& t) override {
        lengthText = t;
        L("SetLengthText(" + t + ")");
    }
    void SetTempoText(const std::string& t) override { L("SetTempoText(" + t + ")"); }
    void SetMenuCheck(OptionMenuEntry e, bool c) override {
        L("SetMenuCheck(" + Num(static_cast<std::int32_t>(e)) + "," + Num(c) + ")");
    }
    void SetOptionPicture(std::int32_t i, bool on) override { L("SetOptionPicture(" + Num(i) + "," + Num(on) + ")"); }

private:
    void L(const std::string& s) { log_.push_back("main." + s); }
    CallLog& log_;
};

class FakeMarks : public MarksView {
public:
    explicit FakeMarks(CallLog& log) : log_(log) {}
    void Update_View() override { log_.push_back("marks.Update_View()"); }

private:
    CallLog& log_;
};

class FakeTempo : public TempoView {
public:
    explicit FakeTempo(CallLog& log) : log_(log) {}
    void Update_View() override { log_.push_back("tempo.Update_View()"); }

private:
    CallLog& log_;
};

class FakeKeyboardSetup : public KeyboardSetupView {
public:
    explicit FakeKeyboardSetup(CallLog& log) : log_(log) {}
    std::string settingsFile = "default";
    void UpdateChannelStyle(std::int32_t s, std::int32_t id, bool extra) override {
        L("UpdateChannelStyle(" + Num(s) + "," + Num(id) + "," + Num(extra) + ")");
    }
    void SaveStyleSettings(std::int32_t id) override { L("SaveStyleSettings(" + Num(id) + ")"); }
    std::string CurSettingsFile() const override { return settingsFile; }
    void LoadKeyboardSettings(const std::string& f) override { L("LoadKeyboardSettings(" + f + ")"); }

private:
    void L(const std::string& s) { log_.push_back("kb." + s); }
    CallLog& log_;
};

class FakeViewFactory : public ViewFactory {
public:
    explicit FakeViewFactory(CallLog& log) : log_(log) {}
    std::unique_ptr<EventsEditorView> CreateEventsEditor(bool hidden) override {
        log_.push_back(std::string("factory.CreateEventsEditor(") + (hidden ? "1" : "0") + ")");
        return std::make_unique<FakeEventsEditor>(log_, hidden);
    }
    std::unique_ptr<AudioEditorView> CreateAudioEditor(bool hidden) override {
        log_.push_back(std::string("factory.CreateAudioEditor(") + (hidden ? "1" : "0") + ")");
        return std::make_unique<FakeAudioEditor>(log_, hidden);
    }
    std::unique_ptr<PanVolEditorView> CreatePanVolEditor() override { return std::make_unique<FakePanVolEditor>(log_); }

private:
    CallLog& log_;
};

class FakeUndo : public UndoPushTarget {
public:
    FakeUndo() { previous_ = InstallUndoPushTarget(this); }
    ~FakeUndo() override { InstallUndoPushTarget(previous_); }
    CallLog steps;

    void UndoPush_ChannelEvents(std::int32_t i, const std::string& c) override { S("ChannelEvents(" + Num(i) + "," + c + ")"); }
    void UndoPush_MusicCreator(const std::string& c) override { S("MusicCreator(" + c + ")"); }
    void UndoPush_TempoMap(const std::string& c) override { S("TempoMap(" + c + ")"); }
    void UndoPush_SongAndMC(const std::string& c) override { S("SongAndMC(" + c + ")"); }
    void UndoPush_ChannelAdded(const std::string& c, std::int32_t id) override { S("ChannelAdded(" + c + "," + Num(id) + ")"); }
    void UndoPush_ChannelRemoved(const std::string& c, std::int32_t id) override { S("ChannelRemoved(" + c + "," + Num(id) + ")"); }
    void UndoPush_ChannelFX(std::int32_t s, const std::string& c) override { S("ChannelFX(" + Num(s) + "," + c + ")"); }
    void UndoPush_Item(std::int32_t k, std::int32_t i, const std::string& c) override {
        S("Item(" + Num(k) + "," + Num(i) + "," + c + ")");
    }
    void UndoPush_ChannelAndMaps(std::int32_t i, const std::string& c) override { S("ChannelAndMaps(" + Num(i) + "," + c + ")"); }
    void UndoPush_AllChannels(const std::string& c) override { S("AllChannels(" + c + ")"); }
    void UndoPush_AllChannelsAndMC(const std::string& c) override { S("AllChannelsAndMC(" + c + ")"); }
    void UndoPush_ChannelRecord(std::int32_t i, const std::string& c) override { S("ChannelRecord(" + Num(i) + "," + c + ")"); }
    void UndoPush_VolumeMap(std::int32_t o, const std::string& c) override { S("VolumeMap(" + Num(o) + "," + c + ")"); }
    void UndoPush_AudioCurve(std::int32_t id, std::int32_t cv, const std::string& c) override {
        S("AudioCurve(" + Num(id) + "," + Num(cv) + "," + c + ")");
    }
    void UndoPush_ChannelName(std::int32_t i) override { S("ChannelName(" + Num(i) + ")"); }
    void UndoPush_PanMap(std::int32_t o, const std::string& c) override { S("PanMap(" + Num(o) + "," + c + ")"); }
    void PopUndoStep() override { S("Pop()"); }

private:
    void S(const std::string& s) { steps.push_back(s); }
    UndoPushTarget* previous_;
};

// Every window, installed in the view hub for the lifetime of the object.
class RecordingViews {
public:
    RecordingViews()
        : factory(log), list(log), props(log), mc(log), rec(log), main(log), marks(log), tempo(log), kb(log) {
        Install();
    }
    ~RecordingViews() { ResetViews(); }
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
        v.Marks = &marks;
        v.Tempo = &tempo;
        v.KeyboardSetup = &kb;
    }

    CallLog log;
    FakeViewFactory factory;
    FakeChannelsList list;
    FakeChannelProperties props;
    FakeMusicCreator mc;
    FakeRecorder rec;
    FakeMainWindow main;
    FakeMarks marks;
    FakeTempo tempo;
    FakeKeyboardSetup kb;

    // The log lines that start with a prefix ("ev3.", "list.").
    CallLog With(const std::string& prefix) const {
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
        return static_cast<std::size_t>(std::find(log.begin(), log.end(), line) - log.begin());
    }
};

// The events editor / audio editor / curve editor of a slot, as the table holds it.
inline FakeEventsEditor* EventsEditorOf(std::int32_t slot) {
    return static_cast<FakeEventsEditor*>(ChannelObjects[static_cast<std::size_t>(slot)].EventsEditor.get());
}
inline FakeAudioEditor* AudioEditorOf(std::int32_t slot) {
    return static_cast<FakeAudioEditor*>(ChannelObjects[static_cast<std::size_t>(slot)].AudioEditor.get());
}

// Opens an output's pan (wMode 1) or volume (0) curve editor as the opening
// messages do, for tests of what the table tells open editors.
inline FakePanVolEditor* OpenOutputCurveEditor(CallLog& log, std::int32_t out, std::int32_t wMode) {
    CurveEditorSlot& slot = (wMode == 1 ? OutputPanEditors : OutputVolumeEditors)[static_cast<std::size_t>(out)];
    auto editor = std::make_unique<FakePanVolEditor>(log);
    editor->OutChannel = out;
    editor->OutChannelI = out;
    editor->WMode = wMode;
    editor->pv = &(wMode == 1 ? OutputPanMaps : OutputVolumeMaps)[static_cast<std::size_t>(out)];
    FakePanVolEditor* raw = editor.get();
    slot.Editor = std::move(editor);
    slot.Open = -1;
    return raw;
}

// The same for an audio channel's own curve (0 volume, 1 pan).
inline FakePanVolEditor* OpenAudioCurveEditor(CallLog& log, std::int32_t channelID, std::int32_t curve) {
    AudioPanVolSlot& s = AudioPanVolTable[static_cast<std::size_t>(AudioPanVol_FindSlot(channelID))];
    auto editor = std::make_unique<FakePanVolEditor>(log);
    editor->PCMAudio_Mode = true;
    editor->Aud_ChannelID = channelID;
    editor->WMode = curve;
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
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }

    static void Clean() {
        ResetModelGlobals();
        ResetModelServices();
        TempoMap.Clear();
        ResetViews();
        ResetGlobalChannels();
        ChannelServices() = ChannelManagerServices{};
        InitOutputChannels();
        CreatePatchLists();
    }
    // A MIDI channel with the next free ID; returns its slot.
    static std::int32_t AddMidi(const std::string& name = "") {
        return AddChannel(GetFreeChannelID(), false, -1, false, name);
    }
    static std::int32_t AddAudio(const std::string& name = "") {
        return AddChannel(GetFreeChannelID(), true, -1, false, name);
    }
    static ChannelRecord& Rec(std::int32_t slot) { return ChannelTable[static_cast<std::size_t>(slot)]; }
    static std::int32_t IDOf(std::int32_t slot) { return Rec(slot).ChannelID; }
    static std::int32_t StartValue(const PanVol_Class& curve, std::int32_t pointIndex = 0) {
        std::int32_t id = 0, value = -1;
        double t = 0;
        curve.Get_Point_Data(pointIndex, id, value, t);
        return value;
    }

    RecordingUi ui;
};

}  // namespace mvr::test
