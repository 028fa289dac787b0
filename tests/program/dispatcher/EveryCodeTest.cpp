// Every code of the dispatcher's table, sent through SendMsg under the program's
// own wiring into a small project, with the effect its handler must have: on the
// model, on the windows (recorded), or on the recording double of a subsystem not
// built yet. A further test checks that the table leaves no code out.

#include <functional>
#include <set>

#include "DispatcherTestSupport.h"

#include "base/Settings.h"
#include "model/UndoModule.h"
#include "output/GMPatchNames.h"
#include "output/OutputFX.h"
#include "platform/text/Encoding.h"

namespace mvr::test {
namespace {

// Runs a table of rows, each holding a message code, a function that sends it and a function that
// checks its effect. Rows() builds the table without a project; the parameterized test then gives
// each row a fresh fixture, calls send and then check on it, so rows cannot influence one another.
// The rows rely on the fixed IDs, positions and values the fixture's SetUp creates. A closing test
// compares the rows with the codes the dispatcher knows, so a new code needs a row here.
class EveryCodeTest;

// Both functions take the fixture as an argument because a row is built before any fixture exists.
// Event, point and tempo IDs are read from the fixture only when the row runs.
struct CodeRow {
    std::int32_t code;
    std::function<void(EveryCodeTest&)> send;
    std::function<void(EveryCodeTest&)> check;
};

std::vector<CodeRow> Rows();

// A MIDI channel (ID 0, output 0) with notes at beats 0, 4 and 10 and a QChord
// at 6; an audio channel (ID 1) with one clip; a mark; a tempo change at beat 8;
// a point on each curve; the pan and volume editors of output 0 and the audio
// channel's volume editor open; an instrument-bound output 0.
class EveryCodeTest : public DispatcherTest, public ::testing::WithParamInterface<std::size_t> {
public:
    // What the rows read.
    using DispatcherTest::CCOf;
    using DispatcherTest::Ev;
    using DispatcherTest::services;
    using DispatcherTest::undo;
    using DispatcherTest::views;
    using ChannelTableTest::StartValue;

    void SetUp() override {
        DispatcherTest::SetUp();
        // Rows that choose a patch need list entries to refer to; entry i carries patch number i,
        // so choosing 3 must give patch 3.
        for (int i = 0; i < 10; ++i)
            MelodicPatchList[static_cast<std::size_t>(i)] = PatchEntry{"p" + std::to_string(i), static_cast<std::int16_t>(i), 0, 0};
        // The order matters: the rows write the IDs as plain 0 for the MIDI channel and 1 for the
        // audio channel.
        midi = NewChannel();
        audio = NewChannel(true);
        ChannelClass& cc = CCOf(midi);
        // The events go straight into the channel instead of through messages, so a broken add
        // message fails its own row and not the set-up of the others.
        for (double start : {0.0, 4.0, 10.0}) notes.push_back(cc.GetEvent_ID(AddNote(cc, start, 60, 1.0)));
        QChordData q{};
        q.Count = 3;
        q.Notes = {60, 64, 67, 0, 0, 0};
        q.Length = 1.0;
        chord = cc.GetEvent_ID(cc.AddNewEvent(EventType_QChord, 6.0, &q));
        AudioClipData clip;
        clip.LengthMS = 750;
        clip.FileN = 4;
        // The local record hides the member of the same name, hence the explicit this.
        this->clip = CCOf(audio).GetEvent_ID(CCOf(audio).AddNewEvent(EventType_AudioClip, 2.0, &clip));
        AddMark(1.0, -1.0, "Intro");
        TempoMap.AddTempoChange(8.0, 100);
        std::int32_t id = 0;
        double beat = 0;
        std::int32_t bpm = 0;
        // The tempo messages address a change by its ID, so the ID is read back from the first
        // listed change.
        TempoMap.GetTempoChange(0, id, beat, bpm);
        tempo = id;
        // Add_Point gives an index, while the point messages take an ID. The curve also has a
        // start point, so it holds two points now, three after the row that adds one and one after
        // the row that deletes this one.
        panPoint = OutputPanMaps[0].Test_GetID_From_I(OutputPanMaps[0].Add_Point(2.0, 40));
        volPoint = OutputVolumeMaps[0].Test_GetID_From_I(OutputVolumeMaps[0].Add_Point(2.0, 100));
        audioPoint = AudioCurve(0).Test_GetID_From_I(AudioCurve(0).Add_Point(2.0, 50));
        OpenOutputCurveEditor(views.log, 0, 1);
        OpenOutputCurveEditor(views.log, 0, 0);
        OpenAudioCurveEditor(views.log, audio, 0);
        // The output counts as bound to an instrument from here on; handle 7 is the number that
        // the row for Msg_ChannelVSTChanged finds again in its service call.
        OutputChannels[0].IsVSTi = -1;
        OutputChannels[0].VSTiHandle = 7;
        // Each service double writes its arguments as text, so a row can check both that the call
        // was made and what was passed on.
        MsgServices().CopyFxChainToSharedOutputs = [this](std::int32_t id, std::int32_t handle) {
            services.push_back("CopyFxChainToSharedOutputs(" + Num(id) + "," + Num(handle) + ")");
        };
        MsgServices().ChangeAudioClipVolume = [this](std::int32_t id, std::int32_t event, double gain) {
            services.push_back("ChangeAudioClipVolume(" + Num(id) + "," + Num(event) + "," + Num(gain) + ")");
        };
        MsgServices().SplitAudioClip = [this](std::int32_t id, std::int32_t event, std::int32_t ms) {
            services.push_back("SplitAudioClip(" + Num(id) + "," + Num(event) + "," + Num(ms) + ")");
        };
        // With this setting inserting and deleting bars also moves or removes the notes, which the
        // two bar rows check. It is a global, so TearDown has to set it back for later tests.
        Global_MC_BarsOpMovesMidiData = 1;
        // The logs are emptied last. A line left from building the project could otherwise satisfy
        // a row whose message did nothing.
        views.log.clear();
        undo.steps.clear();
        services.clear();
    }
    void TearDown() override {
        Global_MC_BarsOpMovesMidiData = 0;
        DispatcherTest::TearDown();
    }

    // Curve 1 is pan and every other number is volume, as in the channel map messages. The audio
    // channel must already have its slot in the table, so SetUp calls this only after creating the
    // channel.
    PanVol_Class& AudioCurve(std::int32_t curve) {
        AudioPanVolSlot& s = AudioPanVolTable[static_cast<std::size_t>(AudioPanVol_FindSlot(audio))];
        return curve == 1 ? *s.PanCurve : *s.VolumeCurve;
    }
    // The record is looked up by ID on each call, so a row sees the slot the channel holds after
    // its message.
    const ChannelRecord& Midi() { return Rec(GetChannelIndex(midi)); }
    const ChannelRecord& Audio() { return Rec(GetChannelIndex(audio)); }
    // The event must still exist. For a deleted one GetEvent_I gives -1, so rows that delete check
    // that index instead.
    double StartOf(std::int32_t event) { return CCOf(midi).GetEventSlot(CCOf(midi).GetEvent_I(event)).StartTime; }
    std::int32_t NoteValue(std::int32_t event) { return NoteOf(CCOf(midi), event)->Note; }
    // The point's own ID is compared with the one asked for, and -99 is returned if they differ,
    // so a deleted or wrong point cannot pass for the expected one. The pan row moves its point by
    // 1 from beat 2 and expects 3.
    static double PointTime(const PanVol_Class& c, std::int32_t id) {
        std::int32_t pid = 0, value = 0;
        double t = -99;
        c.Get_Point_Data(c.GetPoint_I(id), pid, value, t);
        return pid == id ? t : -99;
    }
    // It guards against a wrong point in the same way; -99 lies outside the values a curve holds.
    // The rows use it to see the limits: pan 40 - 50 ends at 0 and volume 100 + 40 ends at 127.
    static std::int32_t PointValue(const PanVol_Class& c, std::int32_t id) {
        std::int32_t pid = 0, value = -99;
        double t = 0;
        c.Get_Point_Data(c.GetPoint_I(id), pid, value, t);
        return pid == id ? value : -99;
    }
    std::int32_t Tempo(std::int32_t id) {
        double beat = 0;
        std::int32_t bpm = 0;
        TempoMap.GetTempoChange_byID(id, beat, bpm);
        return bpm;
    }

    // All of these are IDs, not indexes, and they are valid only after SetUp has run.
    std::int32_t midi = 0, audio = 0, chord = 0, clip = 0, tempo = 0;
    std::int32_t panPoint = 0, volPoint = 0, audioPoint = 0;
    // The order is that of the beats: notes[0] starts at 0, notes[1] at 4 and notes[2] at 10, each
    // one beat long.
    std::vector<std::int32_t> notes;
};

// A row whose effect is one line the windows were told.
CodeRow Told(std::int32_t code, std::function<void(EveryCodeTest&)> send, std::string line) {
    // The line is captured by copy because the check runs long after this function has returned.
    // It is also printed on failure, as a bare false would not say which line was missing.
    return {code, std::move(send), [line](EveryCodeTest& t) { EXPECT_TRUE(t.views.Has(line)) << line; }};
}

std::vector<CodeRow> Rows() {
    using T = EveryCodeTest;
    // The rows capture this record by copy. They outlive the call to Rows(), and the message needs
    // the address of a record that still exists.
    const NoteData note = Note(50, 1.0);
    std::vector<CodeRow> rows = {
        // Channels.
        {Msg_SetChannelPatch, [](T&) { SendMsg(Msg_SetChannelPatch, 0, 3); },
         [](T& t) {
             EXPECT_EQ(t.Midi().Patch, 3);
             // The whole list is compared, so a second step pushed by the same message would fail
             // the row.
             EXPECT_EQ(t.undo.steps, CallLog{"ChannelRecord(0,Change patch)"});
         }},
        {Msg_SetChannelIntensity, [](T&) { SendMsg(Msg_SetChannelIntensity, 0, 55); },
         [](T& t) { EXPECT_EQ(t.Midi().Intensity, 55); }},
        {Msg_SetChannelName, [](T&) { SendMsg(Msg_SetChannelName, 0, "Lead"); },
         [](T& t) { EXPECT_EQ(text::TrimBlanks(t.Midi().Name), "Lead"); }},
        {Msg_DeleteChannel, [](T&) { SendMsg(Msg_DeleteChannel, 1); },
         [](T&) { EXPECT_EQ(GetChannelIndex(1), -1); }},
        {Msg_SetChannelPan, [](T&) { SendMsg(Msg_SetChannelPan, 0, 30); },
         [](T& t) {
             EXPECT_EQ(t.Midi().Pan, 30);
             // The pan is kept in two places, the channel's record and the start of its output's
             // curve, and the message has to keep both in step.
             EXPECT_EQ(T::StartValue(OutputPanMaps[0]), 30);
         }},
        {Msg_SoloOn, [](T&) { SendMsg(Msg_SoloOn, 0); }, [](T& t) { EXPECT_EQ(t.Midi().Solo, -1); }},
        {Msg_SoloOff, [](T&) { SendMsg(Msg_SoloOn, 0), SendMsg(Msg_SoloOff, 0); }, [](T& t) { EXPECT_EQ(t.Midi().Solo, 0); }},
        {Msg_SoloToggle, [](T&) { SendMsg(Msg_SoloToggle, 0); }, [](T& t) { EXPECT_EQ(t.Midi().Solo, -1); }},
        {Msg_MuteOn, [](T&) { SendMsg(Msg_MuteOn, 0); }, [](T& t) { EXPECT_EQ(t.Midi().Mute, -1); }},
        {Msg_MuteOff, [](T&) { SendMsg(Msg_MuteOn, 0), SendMsg(Msg_MuteOff, 0); }, [](T& t) { EXPECT_EQ(t.Midi().Mute, 0); }},
        {Msg_MuteToggle, [](T&) { SendMsg(Msg_MuteToggle, 0); }, [](T& t) { EXPECT_EQ(t.Midi().Mute, -1); }},
        {Msg_SetOutputChannel, [](T&) { SendMsg(Msg_SetOutputChannel, 0, 5, false); },
         [](T& t) {
             EXPECT_EQ(t.Midi().OutputIndex, 5);
             // Changing the output pushes two steps in this order, the second one for the patch.
             EXPECT_EQ(t.undo.steps, (CallLog{"ChannelRecord(0,Change output channel)", "ChannelRecord(0,Change patch)"}));
         }},
        {Msg_AddChannel, [](T&) { EXPECT_EQ(SendMsg(Msg_AddChannel, false, true, false), 2); },
         [](T&) {
             EXPECT_EQ(ChannelCount, 3);
             // The next free ID and the next free slot are both 2 here, as no channel has been
             // deleted.
             EXPECT_EQ(GetChannelIndex(2), 2);
         }},
        {Msg_SetChannelPatchSlot, [](T&) { SendMsg(Msg_SetChannelPatchSlot, 0, 2, 3); },
         [](T& t) { EXPECT_EQ(t.Midi().CustomInt[2], PackPatchRef(3, 3, 0)); }},
        {Msg_SetChannelVolume, [](T&) { SendMsg(Msg_SetChannelVolume, 0, 100); },
         [](T&) { EXPECT_EQ(T::StartValue(OutputVolumeMaps[0]), 100); }},
        {Msg_SelectChannel, [](T&) { SendMsg(Msg_SelectChannel, 1); },
         [](T& t) {
             EXPECT_EQ(t.views.props.CurrentChannelID, 1);
             EXPECT_TRUE(t.views.Has("rec.UpdateTitle(1)"));
         }},
        {Msg_ChannelFXChanged,
         [](T&) {
             // The shared key is what links the two outputs. Output 3 must also be marked as an
             // instrument below; output 0 already is from SetUp.
             OutputChannels[0].VSTiKey = OutputChannels[3].VSTiKey = "organ";
             OutputChannels[3].IsVSTi = -1;
             SetFXEnabled(0, FXType_Echo, true);
             // The value is written straight into output 0's table, so it can reach output 3 only
             // through the message.
             FXTables.FXEcho[0].Feedback = 33.0f;
             SendMsg(Msg_ChannelFXChanged, 0);
         },
         [](T& t) {
             // The output on the same instrument takes the channel's effects.
             EXPECT_TRUE(FXEnabled(3, FXType_Echo));
             EXPECT_EQ(FXTables.FXEcho[3].Feedback, 33.0f);
             EXPECT_TRUE(t.views.Has("props.UpdateFX(0)"));
         }},
        {Msg_ChannelVSTChanged, [](T&) { SendMsg(Msg_ChannelVSTChanged, 0); },
         [](T& t) {
             // The effect chain is copied to the outputs sharing handle 7 before the routing is
             // rebuilt, and the comparison holds that order fixed.
             EXPECT_EQ(t.services, (CallLog{"CopyFxChainToSharedOutputs(0,7)", "RebuildAudioRouting(0,0)"}));
             EXPECT_TRUE(t.views.Has("props.UpdateVSTDsp(0)"));
         }},

        // Events.
        {Msg_AddRecordedEvent, [note](T&) { SendMsg(Msg_AddRecordedEvent, 0, EventType_Note, 12.0, &note); },
         [](T& t) { EXPECT_EQ(T::CCOf(t.midi).GetRecCount(), 1); }},
        {Msg_AddEvent, [note](T&) { SendMsg(Msg_AddEvent, 0, EventType_Note, 12.0, &note); },
         [](T& t) { EXPECT_EQ(T::CCOf(t.midi).GetTotalEvents(), 4); }},
        {Msg_AddEventsDone, [note](T&) { SendMsg(Msg_AddEvent, 0, EventType_Note, 12.0, &note), SendMsg(Msg_AddEventsDone); },
         [](T& t) {
             // The note added at 12 lasts one beat, so the song ends at 13 and no longer at 11.
             EXPECT_EQ(SongLength, 13.0);
             EXPECT_TRUE(t.views.Has(T::Ev(0, "CView_UpdateChannel(0)")));
         }},
        {Msg_DeleteEvent, [](T& t) { SendMsg(Msg_DeleteEvent, 0, t.notes[1]); },
         [](T& t) { EXPECT_EQ(T::CCOf(t.midi).GetEvent_I(t.notes[1]), -1); }},
        {Msg_SetEventStart, [](T& t) { SendMsg(Msg_SetEventStart, 0, t.notes[1], 0.0, 1.5); },
         [](T& t) { EXPECT_EQ(t.StartOf(t.notes[1]), 5.5); }},
        {Msg_EventStartDone, [](T& t) { SendMsg(Msg_SetEventStart, 0, t.notes[0], 0.0, 20.0), SendMsg(Msg_EventStartDone, 0); },
         [](T& t) {
             // The note from beat 0 moves to 20 and goes from the head of the chain to its end;
             // the 6 is the chord.
             EXPECT_EQ(ChainStarts(T::CCOf(t.midi)), (std::vector<double>{4.0, 6.0, 10.0, 20.0}));
             EXPECT_EQ(SongLength, 21.0);
         }},
        {Msg_SetEventLength, [](T& t) { SendMsg(Msg_SetEventLength, 0, t.notes[2], 0.0, 2.0); },
         [](T& t) { EXPECT_EQ(NoteOf(T::CCOf(t.midi), t.notes[2])->Length, 3.0); }},
        {Msg_EventLengthDone, [](T&) { SendMsg(Msg_EventLengthDone, 0); },
         [](T& t) {
             // The song length has not been computed from the events before this message. The last
             // note starts at 10 and lasts 1, which gives 11.
             EXPECT_EQ(SongLength, 11.0);
             EXPECT_TRUE(t.views.Has(T::Ev(0, "Update_View()")));
         }},
        {Msg_SetEventNote, [](T& t) { SendMsg(Msg_SetEventNote, 0, t.notes[0], 0, 3); },
         [](T& t) { EXPECT_EQ(t.NoteValue(t.notes[0]), 63); }},
        Told(Msg_EventNoteDone, [](T&) { SendMsg(Msg_EventNoteDone, 0); }, "pv0pan.UpdateView()"),
        {Msg_SetEventProperties, [note](T& t) { SendMsg(Msg_SetEventProperties, 0, t.notes[0], &note); },
         [](T& t) { EXPECT_EQ(t.NoteValue(t.notes[0]), 50); }},
        Told(Msg_EventPropertiesDone, [](T&) { SendMsg(Msg_EventPropertiesDone, 1); }, "au1.LoadData_From_CC(1)"),
        {Msg_SetEventVolume, [](T& t) { SendMsg(Msg_SetEventVolume, 0, t.notes[0], 0, -30); },
         [](T& t) { EXPECT_EQ(NoteOf(T::CCOf(t.midi), t.notes[0])->Velocity, 70); }},
        Told(Msg_EventVolumeDone, [](T&) { SendMsg(Msg_EventVolumeDone, 0); }, "ev0.CView_UpdateChannel(0)"),
        {Msg_SetAudioTake, [](T&) { SendMsg(Msg_SetAudioTake, 1, 3); }, [](T& t) { EXPECT_EQ(t.Audio().Take, 3); }},
        {Msg_SetEventChordType, [](T& t) { SendMsg(Msg_SetEventChordType, 0, t.chord, 2); },
         [](T& t) { EXPECT_EQ(RecordOf<QChordData>(T::CCOf(t.midi), t.chord)->ChordType, 2); }},
        Told(Msg_EventChordTypeDone, [](T&) { SendMsg(Msg_EventChordTypeDone, 0); }, "pv0vol.UpdateView()"),

        // Curves.
        {Msg_ChannelVolumeFromMap, [](T&) { SendMsg(Msg_ChannelVolumeFromMap, 1, 90); },
         [](T& t) {
             EXPECT_EQ(t.Audio().Intensity, 90);
             // The record keeps the curve's value, while the window gets a percentage: 90 of 127
             // is 70.9, shown as 71.
             EXPECT_TRUE(t.views.Has("mc.msgVolumeChanged(1,71)"));
         }},
        {Msg_ChannelPanFromMap, [](T&) { SendMsg(Msg_ChannelPanFromMap, true, 0, 20); },
         [](T& t) { EXPECT_EQ(t.Midi().Pan, 20); }},
        {Msg_OpenPanMap, [](T&) { SendMsg(Msg_OpenPanMap, 3); },
         [](T&) {
             EXPECT_EQ(OutputPanEditors[3].Open, -1);
             // Outputs are counted from 0 in the tables and from 1 in captions, so output 3
             // appears as channel 4.
             EXPECT_EQ(static_cast<FakePanVolEditor*>(OutputPanEditors[3].Editor.get())->caption, "Pan Map [Channel 4]");
         }},
        {Msg_OpenVolumeMap, [](T&) { SendMsg(Msg_OpenVolumeMap, 3); },
         [](T&) { EXPECT_EQ(OutputVolumeEditors[3].Editor->pv, &OutputVolumeMaps[3]); }},
        {Msg_ShowChannelInPanMap, [](T&) { SendMsg(Msg_ShowChannelInPanMap, 0, 0); },
         [](T& t) { EXPECT_EQ(OutputPanEditors[0].Editor->CC, &T::CCOf(t.midi)); }},
        {Msg_ShowChannelInVolumeMap, [](T&) { SendMsg(Msg_ShowChannelInVolumeMap, 0, Const_NoValue); },
         [](T&) {
             // Const_NoValue in place of a channel clears the channel shown but leaves the display
             // of channels switched on.
             EXPECT_EQ(OutputVolumeEditors[0].Editor->CC, nullptr);
             EXPECT_TRUE(OutputVolumeEditors[0].Editor->ShowCC);
         }},
        {Msg_MovePanPointTime, [](T& t) { SendMsg(Msg_MovePanPointTime, 0, t.panPoint, 1.0); },
         [](T& t) { EXPECT_EQ(T::PointTime(OutputPanMaps[0], t.panPoint), 3.0); }},
        {Msg_MoveVolumePointTime, [](T& t) { SendMsg(Msg_MoveVolumePointTime, 0, t.volPoint, -0.5); },
         [](T& t) { EXPECT_EQ(T::PointTime(OutputVolumeMaps[0], t.volPoint), 1.5); }},
        {Msg_MovePanPointValue, [](T& t) { SendMsg(Msg_MovePanPointValue, 0, t.panPoint, -50); },
         [](T& t) { EXPECT_EQ(T::PointValue(OutputPanMaps[0], t.panPoint), 0); }},
        {Msg_MoveVolumePointValue, [](T& t) { SendMsg(Msg_MoveVolumePointValue, 0, t.volPoint, 40); },
         [](T& t) { EXPECT_EQ(T::PointValue(OutputVolumeMaps[0], t.volPoint), 127); }},
        {Msg_AddPanPoint, [](T&) { EXPECT_EQ(SendMsg(Msg_AddPanPoint, 0, 5.0, 33), 0); },
         [](T&) { EXPECT_EQ(OutputPanMaps[0].TotalPoints, 3); }},
        {Msg_AddVolumePoint, [](T&) { SendMsg(Msg_AddVolumePoint, 0, 5.0, 33); },
         [](T&) { EXPECT_EQ(OutputVolumeMaps[0].Play_GetValue_At_TimePos(5.0), 33); }},
        {Msg_DeletePanPoint, [](T& t) { SendMsg(Msg_DeletePanPoint, 0, t.panPoint); },
         [](T&) { EXPECT_EQ(OutputPanMaps[0].TotalPoints, 1); }},
        {Msg_DeleteVolumePoint, [](T& t) { SendMsg(Msg_DeleteVolumePoint, 0, t.volPoint); },
         [](T&) { EXPECT_EQ(OutputVolumeMaps[0].TotalPoints, 1); }},
        {Msg_MoveChannelMapPointTime, [](T& t) { SendMsg(Msg_MoveChannelMapPointTime, 1, 0, t.audioPoint, 2.0); },
         [](T& t) { EXPECT_EQ(T::PointTime(t.AudioCurve(0), t.audioPoint), 4.0); }},
        {Msg_MoveChannelMapPointValue, [](T& t) { SendMsg(Msg_MoveChannelMapPointValue, 1, 0, t.audioPoint, 7); },
         [](T& t) { EXPECT_EQ(T::PointValue(t.AudioCurve(0), t.audioPoint), 57); }},
        {Msg_AddChannelMapPoint, [](T&) { SendMsg(Msg_AddChannelMapPoint, 1, 1, 3.0, 11); },
         [](T& t) { EXPECT_EQ(t.AudioCurve(1).Play_GetValue_At_TimePos(3.0), 11); }},
        {Msg_DeleteChannelMapPoint, [](T& t) { SendMsg(Msg_DeleteChannelMapPoint, 1, 0, t.audioPoint); },
         [](T& t) { EXPECT_EQ(t.AudioCurve(0).TotalPoints, 1); }},
        {Msg_OpenChannelMap, [](T&) { SendMsg(Msg_OpenChannelMap, 1, 1); },
         [](T&) {
             // The slot is searched for by channel ID after the message, so the check does not
             // depend on where the channel sits in the table.
             const AudioPanVolSlot& s = AudioPanVolTable[static_cast<std::size_t>(AudioPanVol_FindSlot(1))];
             EXPECT_EQ(s.PanEditorOpen, -1);
             // The caption counts from 1 here too, so audio channel 1 appears as channel 2.
             EXPECT_EQ(static_cast<FakePanVolEditor*>(s.PanEditor.get())->caption, "Pan Map [Channel 2]");
         }},

        // Transport, marks, tempo, song, options, bars, audio clips.
        {Msg_MoveTempoChange, [](T& t) { SendMsg(0, t.tempo, 12.0); },
         [](T& t) {
             EXPECT_EQ(TempoMap.ListedChanges().at(0).BeatN, 12.0);
             // Moving the change pushes exactly one step, for the tempo map as a whole.
             EXPECT_EQ(t.undo.steps, CallLog{"TempoMap(Modify tempo change position)"});
             EXPECT_TRUE(TempoChanged);
         }},
        {Msg_AddTempoChange, [](T&) { SendMsg(Msg_AddTempoChange, 16.0, 90); },
         [](T&) { EXPECT_EQ(TempoMap.ListedChanges().size(), 2u); }},
        {Msg_DeleteTempoChange, [](T& t) { SendMsg(Msg_DeleteTempoChange, t.tempo); },
         [](T&) { EXPECT_TRUE(TempoMap.ListedChanges().empty()); }},
        {Msg_SetTempoChangeBPM, [](T& t) { SendMsg(Msg_SetTempoChangeBPM, t.tempo, 150); },
         [](T& t) { EXPECT_EQ(t.Tempo(t.tempo), 150); }},
        {Msg_SetTempo, [](T&) { SendMsg(Msg_SetTempo, 120); },
         [](T& t) {
             EXPECT_EQ(SongBPM, 120);
             EXPECT_TRUE(t.views.Has("main.SetTempoText(120)"));
         }},
        {Msg_SetRecStart, [](T&) { SendMsg(Msg_SetRecStart, 4.0); }, [](T&) { EXPECT_EQ(RecStartPos, 4.0); }},
        {Msg_SetRecEnd, [](T&) { SendMsg(Msg_SetRecEnd, 8.0); }, [](T&) { EXPECT_EQ(RecEndPos, 8.0); }},
        {Msg_SetPlayPos, [](T&) { SendMsg(Msg_SetPlayPos, 6.0); },
         [](T&) {
             EXPECT_EQ(PlayPos, 6.0);
             // The new position is also left as a pending seek, so setting PlayPos alone would not
             // be enough.
             EXPECT_EQ(PendingSeekPos, 6.0);
         }},
        {Msg_UpdateSongLength, [](T&) { SendMsg(Msg_UpdateSongLength); }, [](T&) { EXPECT_EQ(SongEndTime, 19.0); }},
        {Msg_AddMark, [](T&) { SendMsg(Msg_AddMark, 2.0, 3.0, "Verse"); },
         [](T&) {
             EXPECT_EQ(MarksCount, 2);
             EXPECT_TRUE(ProjectChanged);
         }},
        {Msg_DeleteMark, [](T&) { SendMsg(Msg_DeleteMark, 0); }, [](T&) { EXPECT_EQ(MarksCount, 0); }},
        {Msg_RenameMark, [](T&) { SendMsg(Msg_RenameMark, 0, "Chorus"); }, [](T&) { EXPECT_EQ(MarksTable[0].Name, "Chorus"); }},
        {Msg_SetMarkColor, [](T&) { SendMsg(Msg_SetMarkColor, 0, 255); }, [](T&) { EXPECT_EQ(MarksTable[0].Colour, 255); }},
        {Msg_TransposeAll, [](T&) { SendMsg(Msg_TransposeAll, 2); },
         [](T& t) { EXPECT_EQ(t.NoteValue(t.notes[2]), 62); }},
        {Msg_ChangeSpeed, [](T&) { SendMsg(Msg_ChangeSpeed, 2.0f); },
         [](T& t) {
             // Positions are multiplied by the factor: the note at 10 goes to 20.
             EXPECT_EQ(t.StartOf(t.notes[2]), 20.0);
             EXPECT_EQ(MarksTable[0].StartPos, 2.0);
             // The last note now starts at 20 and its length has doubled to 2, so lengths are
             // scaled along with positions and the song length is already up to date.
             EXPECT_EQ(SongLength, 22.0);
         }},
        Told(Msg_SetMetronome, [](T&) { SendMsg(Msg_SetMetronome, true); }, "rec.SetOptionCheck(0,1)"),
        Told(Msg_SetShowPianoLayout, [](T&) { SendMsg(Msg_SetShowPianoLayout, 1); }, "main.SetOptionPicture(2,1)"),
        Told(Msg_SetUseRecSpeed, [](T&) { SendMsg(Msg_SetUseRecSpeed, 0); }, "main.SetSpeedLabel(Rec Speed:)"),
        Told(Msg_SetOverwriteRecord, [](T&) { SendMsg(Msg_SetOverwriteRecord, true); }, "rec.SetOptionCheck(2,1)"),
        Told(Msg_SetScrollEditor, [](T&) { SendMsg(Msg_SetScrollEditor, true); }, "rec.SetScrollEventsEditor(1)"),
        Told(Msg_SetBarChord, [](T&) { SendMsg(Msg_SetBarChord, 2, 5, 1); }, "mc.BarNotes_SetChord(2,5,1)"),
        {Msg_InsertBars, [](T&) { SendMsg(Msg_InsertBars, 1, 2); },
         [](T& t) {
             EXPECT_TRUE(t.views.Has("mc.Bars_AddFreeBars(1,2)"));
             // Bars count from 0 and hold four beats here, so two bars inserted at bar 1 push the
             // note at beat 4 by 8 beats to 12.
             EXPECT_EQ(t.StartOf(t.notes[1]), 12.0);
             // The mark at beat 1 lies in bar 0, before the insertion, and must stay where it is.
             EXPECT_EQ(MarksTable[0].StartPos, 1.0);
         }},
        {Msg_DeleteBars, [](T&) { SendMsg(Msg_DeleteBars, 1, 1); },
         [](T& t) {
             EXPECT_TRUE(t.views.Has("mc.Bars_DeleteBars(1,1)"));
             // Bar 1 covers the beats from 4 up to 8, so the note at 4 goes with it.
             EXPECT_EQ(T::CCOf(t.midi).GetEvent_I(t.notes[1]), -1);
         }},
        {Msg_SetAudioClipVolume, [](T& t) { SendMsg(Msg_SetAudioClipVolume, 1, t.clip, 0.5); },
         [](T& t) { EXPECT_EQ(t.services, CallLog{"ChangeAudioClipVolume(1," + Num(t.clip) + ",0.5)"}); }},
        Told(Msg_AudioClipsChanged, [](T&) { SendMsg(Msg_AudioClipsChanged, 1); }, "au1.UpdateView()"),
        {Msg_SplitAudioClip, [](T& t) { SendMsg(Msg_SplitAudioClip, 1, t.clip, 500); },
         [](T& t) {
             EXPECT_EQ(t.services, CallLog{"SplitAudioClip(1," + Num(t.clip) + ",500)"});
             // The service double changes no clip, so this redraw comes from the message's own
             // handling and not from a change in the data.
             EXPECT_TRUE(t.views.Has("au1.UpdateView()"));
         }},
    };
    // The refresh codes of the curve editors.
    for (std::int32_t code : {Msg_PanPointsMoved, Msg_PanPointsChanged, Msg_PanPointsAdded, Msg_PanPointsDeleted})
        rows.push_back(Told(code, [code](T&) { SendMsg(code, 0); }, "pv0pan.LoadData_From_Class()"));
    // The code is captured by copy because the loop variable is gone when the row runs. All four
    // codes must make the open volume editor of output 0 reload.
    for (std::int32_t code : {Msg_VolumePointsMoved, Msg_VolumePointsChanged, Msg_VolumePointsAdded, Msg_VolumePointsDeleted})
        rows.push_back(Told(code, [code](T&) { SendMsg(code, 0); }, "pv0vol.LoadData_From_Class()"));
    // These take a channel ID and a curve number: channel 1 with curve 0 is the audio volume
    // editor opened in SetUp.
    for (std::int32_t code : {Msg_ChannelMapPointsMoved, Msg_ChannelMapPointsChanged, Msg_ChannelMapPointsAdded,
                              Msg_ChannelMapPointsDeleted})
        rows.push_back(Told(code, [code](T&) { SendMsg(code, 1, 0); }, "apv1vol.LoadData_From_Class()"));
    return rows;
}

TEST_P(EveryCodeTest, DoesWhatItsHandlerSays) {
    // The row is copied because Rows() returns a temporary. The table is built anew for every
    // test, so its order must be the same on each call for the index to mean the same row.
    const CodeRow row = Rows().at(GetParam());
    row.send(*this);
    // The check runs on the same fixture right after the send, so it sees the model and logs as
    // the message left them.
    row.check(*this);
}

// The range is worked out while tests are being registered, before any SetUp. Rows() may therefore
// build functions but must not read or change the project itself.
INSTANTIATE_TEST_SUITE_P(Table, EveryCodeTest, ::testing::Range<std::size_t>(0, Rows().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             // The test name carries the code, so a failure shows which message
                             // broke. The names must be unique within the suite, which holds as
                             // long as no code has two rows.
                             return "Code" + std::to_string(Rows().at(info.param).code);
                         });

TEST(EveryCode, TheTableLeavesNoCodeOut) {
    std::set<std::int32_t> covered;
    // The set refuses a code it already holds, so a second row for the same code is reported here.
    for (const CodeRow& row : Rows()) EXPECT_TRUE(covered.insert(row.code).second) << "twice: " << row.code;
    std::int32_t known = 0;
    // Codes are looked for from 0 to 2000 inclusive; gaps in the numbering are skipped.
    for (std::int32_t code = 0; code <= 2000; ++code) {
        if (!IsKnownMsgCode(code)) continue;
        ++known;
        EXPECT_EQ(covered.count(code), 1u) << "no row for code " << code;
    }
    // The fixed total also catches a code dropped from the dispatcher's table, which the loop
    // alone would pass over. Adding a code means adding a row and raising this number.
    EXPECT_EQ(known, 92);
}

}  // namespace
}  // namespace mvr::test
