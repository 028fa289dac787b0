#include "program/Wiring.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "audio/AudioChannelPlayer.h"
#include "audio/AudioFiles.h"
#include "audio/AudioRecorder.h"
#include "audio/ClipFileOps.h"
#include "base/TempoMapReader.h"
#include "base/VGetTickCount.h"
#include "editors/EditorServices.h"
#include "input/KeyMap.h"
#include "input/NotesStuff.h"
#include "input/QChordClass.h"
#include "model/ChannelsListModel.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/UndoClass.h"
#include "model/UndoModule.h"
#include "model/UndoPush.h"
#include "musiccreator/engine/MCEngineServices.h"
#include "output/AudioLibraryCalls.h"
#include "output/DLSListClass.h"
#include "output/GCM_Midi.h"
#include "output/MidiIn_Module.h"
#include "output/OutputFX.h"
#include "output/PartPlayers.h"
#include "output/RenderModule.h"
#include "output/midiapi.h"
#include "platform/eventplayer/Corvane.h"
#include "platform/eventplayer/InstrumentSink.h"
#include "platform/time/Clock.h"
#include "platform/ui/Ui.h"
#include "platform/vst/Melvora.h"
#include "program/HotKeyRunner.h"
#include "program/KeyboardSetupCommands.h"
#include "program/MsgManager.h"
#include "program/MusicCreatorWiring.h"
#include "project/ProjectState.h"
#include "transport/AudioRecordingRun.h"
#include "transport/Player_Recorder.h"
#include "transport/ProjectTempoMap.h"
#include "transport/AudioRunMixers.h"
#include "transport/RecorderClass.h"
#include "transport/ExportServices.h"
#include "transport/RunServices.h"
#include "transport/TransportCommands.h"
#include "vst/ChannelFxChains.h"
#include "vst/FxChain.h"
#include "vst/VSTChainServices.h"
#include "vst/VSTInstrumentServices.h"
#include "vst/VSTLoading.h"
#include "vst/VSTMenus.h"
#include "vst/VSTProjectSections.h"
#include "vst/VstDsp.h"

namespace mvr {
namespace {

constexpr std::array<PendingHook, 0> kPending{};

// The messages that more than one layer sends, one routine each.
void SendDeleteEvent(std::int32_t ChannelID, std::int32_t EventID) { SendMsg(Msg_DeleteEvent, ChannelID, EventID); }
void SendUpdateSongLength() { SendMsg(Msg_UpdateSongLength); }
void SendSetPlayPos(double Pos) { SendMsg(Msg_SetPlayPos, Pos); }
void SendSetRecStart(double Pos) { SendMsg(Msg_SetRecStart, Pos); }
void SendSetRecEnd(double Pos) { SendMsg(Msg_SetRecEnd, Pos); }

// The model's, the channel table's, the project's and the runs' messages go
// through the dispatcher; every send hook is installed here.
void InstallDispatcherSends() {
    Services().SendDeleteEvent = SendDeleteEvent;
    Services().SendUpdateSongLength = SendUpdateSongLength;
    ChannelServices().SendSetChannelPatch = [](std::int32_t ChannelID, std::int32_t PatchIndex) {
        SendMsg(Msg_SetChannelPatch, ChannelID, PatchIndex);
    };
    UndoStepServices().SendDeleteChannel = [](std::int32_t ChannelID) { SendMsg(Msg_DeleteChannel, ChannelID); };

    ProjectServices& project = ProjectHooks();
    project.SendSetRecStart = SendSetRecStart;
    project.SendSetRecEnd = SendSetRecEnd;
    project.SendSetPlayPos = SendSetPlayPos;
    project.SendSetTempo = [](std::int32_t BPM) { SendMsg(Msg_SetTempo, BPM); };
    project.SendSetMetronome = [](bool On) { SendMsg(Msg_SetMetronome, On); };
    // A load or a new project ends a practice (and any other run) first.
    project.StopPractice = [] { FinishRunsNow(); };
    project.SendAddMark = [](double StartPos, double EndPos, const std::string& Name) {
        SendMsg(Msg_AddMark, StartPos, EndPos, Name);
    };
    project.SendSelectChannel = [](std::int32_t ChannelID) { SendMsg(Msg_SelectChannel, ChannelID); };
    project.SendSetChannelPan = [](std::int32_t ChannelID, std::int32_t Pan) {
        SendMsg(Msg_SetChannelPan, ChannelID, Pan);
    };

    RunServices& runs = RunHooks();
    runs.SendAddRecordedEvent = [](std::int32_t Slot, std::int32_t EventType, double Start, const EventData& Data) {
        SendMsg(Msg_AddRecordedEvent, Slot, static_cast<std::int16_t>(EventType), Start, MsgArg::FromEventData(Data));
    };
    runs.SendDeleteEvent = SendDeleteEvent;
    runs.SendUpdateSongLength = SendUpdateSongLength;
    runs.SendSetPlayPos = SendSetPlayPos;
    runs.SendSetRecStart = SendSetRecStart;
    runs.SendSetRecEnd = SendSetRecEnd;
    runs.SendAddEvent = [](std::int32_t ChannelID, std::int32_t EventType, double Start, const EventData& Data) {
        SendMsg(Msg_AddEvent, ChannelID, EventType, Start, MsgArg::FromEventData(Data), false);
    };
    runs.SendAddEventsDone = [] { SendMsg(Msg_AddEventsDone); };

    EditorHooks().SendMsg = [](std::int32_t Code, std::span<const MsgArg> Args) {
        std::array<MsgArg, 8> a{};
        std::copy_n(Args.begin(), std::min<std::size_t>(Args.size(), a.size()), a.begin());
        return SendMsg(Code, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    };
}

// An effect slot as an undo step keeps it: the five records and the five
// switches, in the stored order (reverb, chorus, flanger, echo, distortion).
EffectSlotImage ReadEffectSlotImage(std::int32_t Slot) {
    EffectSlotImage image;
    for (std::size_t i = 0; i < FXStoredOrder.size(); ++i) {
        image.Records += FXRecordBytes(Slot, FXStoredOrder[i]);
        image.EnableFlags[i] = FXEnabled(Slot, FXStoredOrder[i]) ? -1 : 0;
    }
    return image;
}

void WriteEffectSlotImage(std::int32_t Slot, const EffectSlotImage& Image) {
    std::string_view records = Image.Records;
    for (std::size_t i = 0; i < FXStoredOrder.size(); ++i) {
        const auto size = static_cast<std::size_t>(FXRecordSize(FXStoredOrder[i]));
        SetFXRecordBytes(Slot, FXStoredOrder[i], records.substr(0, size));
        records.remove_prefix(std::min(size, records.size()));
        SetFXEnabled(Slot, FXStoredOrder[i], Image.EnableFlags[i] != 0);
    }
}

// Every edit's undo step goes to the project's undo stacks; effect steps hold and
// restore the output effects' tables.
void InstallUndo() {
    InstallUndoPushTarget(&UndoModule::Target());
    UndoStepServices().ReadEffectSlot = ReadEffectSlotImage;
    UndoStepServices().WriteEffectSlot = WriteEffectSlotImage;
    UndoStepServices().ApplyOutChannelFX = [](std::int32_t Slot, std::int32_t Handle) {
        ApplyOutChannelFX(Slot, static_cast<std::uint32_t>(Handle));
    };
    UndoStepServices().ShareVSTChannelFX = ShareVSTChannelFX;
}

void InstallUserInterface() {
    Services().SetClipboardText = [](const std::string& Text) { ui::SetClipboardText(Text); };
    RenderModuleServices().ProcessEvents = [] { ui::DoEvents(); };
}

void InstallClock() {
    MsgServices().NowMs = clock::MonotonicMs;
    RenderModuleServices().NowMs = clock::MonotonicMs;
}

// Chords built and played by the input's QChord code; MIDI-in velocities into the key map.
void InstallInput() {
    SetMidiInVelocityStore(&StoreKeyVelocity);
    PartPlayers().NewQChord = [] { return std::make_unique<QChordClass>(); };
    Services().BuildQChord = &BuildQChord;
}

// The synthesizer's streams reach the device through the mixer graph, rebuilt
// whenever channels, outputs or undo change what plays where.
void RebuildRouting(bool DecodeMode, std::int32_t RouteOutput0) { RebuildAudioRouting(DecodeMode, RouteOutput0 != 0); }

void InstallRouting() {
    MsgServices().RebuildAudioRouting = RebuildRouting;
    UndoStepServices().RebuildAudioRouting = RebuildRouting;
}

// The live keys' instrument events go to the melvora library's queues.
class MelvoraEventQueue final : public VSTEventQueue {
public:
    std::int32_t BASS_VST2_ProcessEvent(std::int32_t VstHandle, std::int32_t Chan, std::int32_t Event,
                                        std::int32_t Param, std::int32_t Reserved) override {
        return melvora::BASS_VST2_ProcessEvent(static_cast<std::uint32_t>(VstHandle), Chan, Event, Param, Reserved);
    }
    std::int32_t BASS_VST2_ProcessEventAt(std::int32_t VstHandle, std::int32_t Chan, std::int32_t Event,
                                          std::int32_t Param, std::int64_t Frame) override {
        return melvora::BASS_VST2_ProcessEventAt(static_cast<std::uint32_t>(VstHandle), Chan, Event, Param, Frame);
    }
    std::int64_t VST_RenderedFrames(std::int32_t VstHandle) override {
        return melvora::VST_RenderedFrames(static_cast<std::uint32_t>(VstHandle));
    }
};

MelvoraEventQueue gInstrumentQueue;
corvane::InstrumentSink gInstrumentSink;

void InstallOutput() {
    MidiServices().UpdateOutput = [] { AudioLib::Update(); };
    MidiServices().StreamEvent = SynthStreamEvent;
    MidiServices().StreamSetFont = SynthStreamSetFont;
    MidiServices().HandLiveNotes = corvane::Player_CopyRecActiveNotes;
    RenderModuleServices().Player = &EventPlayerCalls();
    UseProjectTempoMap();
    // The patch lists follow the kind of output: the SoundFonts' presets with the
    // synthesizer, the General MIDI names with a MIDI-out device.
    OutputServices.DeviceOpened = [] {
        RefreshPatchListsForDevice();
        // Chains made while a MIDI device was the output, or whose mixers went
        // with a restarted synthesizer, get mixers of the running engine; so do
        // the loaded instruments' streams.
        RenewVSTInstrumentStreams();
        RenewFxChainMixers();
    };
    // The VST instruments: live events and the event player's both queue in melvora.
    MidiServices().Instruments = &gInstrumentQueue;
    corvane::SetInstrumentSink(&gInstrumentSink);
    // The loaded VST instruments: the outputs' look-up and the channel dialogs' host.
    OutputServices.FindInstrument = FindInstrumentHandle;
    VSTInstrumentHooks().Host = &LoadedVSTInstrumentHost();
    VSTLoadingHooks().List = &ProgramVSTListLookup();
    // The plug-in menus: their arrays, and the loaded instruments' rebuilt after each load.
    VSTInstrumentHooks().Menus = &ProgramVSTMenuModels();
    VSTLoadingHooks().BuildLoadedVSTiMenu = [] { BuildLoadedVSTiMenu(); };
}

// The recording runs and song playback: the event player, the audio tracks' recording and the program's busy state; the notes the bridge shows go to the recording
// keyboard display when it is there.
void InstallRuns() {
    RunHooks().Player = &EventPlayerRunCalls();
    RunHooks().RebuildAudioRouting = RebuildRouting;
    RunHooks().NewPlayClock = [] { return std::make_unique<VGetTickCount>(); };
    RunHooks().NewRunMixer = NewAudioRunMixer;
    RunHooks().ApplyAllOutChannelsFX = ApplyAllOutChannelsFX;
    RunHooks().RemoveAllOutChannelsFX = RemoveAllOutChannelsFX;
    // The recorder's input level goes to the level window that stands during a recording.
    RecorderServices().UpdateLevelView = [](std::int32_t Curvalue, std::int32_t ShowValue) {
        if (RecordingLevelView* level = RunViews().RecordingLevel) level->UpdateView(Curvalue, ShowValue);
    };
    ChannelServices().IsRecording = MainRecorderRecording;
    ChannelServices().IsSongPlaying = [] { return IsPlaying; };
    ChannelServices().IsRecordingWithPlayback = [] { return AudioRunActive; };
    RunHooks().AudioRecording = &AudioTracksRecording();
    MidiServices().ShowNote = [](std::int32_t Note) {
        if (RecordingKeyboardView* keys = RunViews().RecordingKeyboard) keys->ShowNote(Note);
    };
    MidiServices().HideNote = [](std::int32_t Note) {
        if (RecordingKeyboardView* keys = RunViews().RecordingKeyboard) keys->HideNote(Note);
    };
}

// The hot keys start and stop runs through the transport's commands.
void InstallHotKeys() {
    HotKeyServices& keys = HotKeyHooks();
    keys.Button_Rec = Transport_Record;
    keys.Button_Play = Transport_Play;
    keys.Button_Stop = Transport_StopAll;
    keys.wbButton1_Click = Transport_MovePlayPos;
    keys.KeyboardSetup_wbButton4_Click = [] { KeyboardSetup_StartPractice(); };
    // The channel properties panel's buttons, when the panel is there.
    keys.ChannelProperties_wbButton1_Click = [] {
        if (ChannelPropertiesView* panel = Views().ChannelProperties) panel->wbButton1_Click();
    };
    keys.ChannelProperties_wbButton3_Click = [] {
        if (ChannelPropertiesView* panel = Views().ChannelProperties) panel->wbButton3_Click();
    };
    keys.ChannelProperties_wbButton6_Click = [](std::int32_t Index) {
        if (ChannelPropertiesView* panel = Views().ChannelProperties) panel->wbButton6_Click(Index);
    };
}

// The effect chains over the loaded plug-ins: the project's sections, the
// channel table's output moves, the channel panel's plug-in page, the
// dispatcher's new audio channels and instrument outputs sharing one chain, the
// output effects of instrument outputs, and the instruments of the mixer graph.
void InstallVSTChains() {
    InstallPluginHost(&VSTProjectHost());
    InstallChainEffectLoader(&LoadedEffectsForChains());
    InstallInstrumentStreams(&LoadedInstrumentsForRouting());
    ChannelServices().EffectChains = &VSTEffectChainStore();
    ChannelFxHooks().Chains = &VSTChannelFxChains();
    MsgServices().AddAudioChannelFxChain = [](std::int32_t ChannelID) { AddAudioChannelFxChain(ChannelID); };
    MsgServices().CopyFxChainToSharedOutputs = ShareChannelFxChain;
    OutputServices.InstrumentStream = InstrumentWrapperStream;
}

// The project's clip files: the numbers its clips use, the clean-up after a
// load, and the gain changes and splits that write new files, which show the
// progress window and switch the main windows off as the exports do.
void InstallAudioClips() {
    Services().Mark_AudioFileUsed = Mark_AudioFileUsed;
    ProjectHooks().Delete_UnusedAudioFiles = Delete_UnusedAudioFiles;
    MsgServices().ChangeAudioClipVolume = Change_AudioClipVolume;
    MsgServices().SplitAudioClip = Split_AudioClip;
    ClipFileServices& clips = ClipFileHooks();
    clips.DisableMainWindows = exporting::DisableMainWindows;
    clips.EnableMainWindows = exporting::EnableMainWindows;
    clips.SendAddClip = [](std::int32_t ChannelID, double Start, const AudioClipData& Clip) {
        SendMsg(Msg_AddEvent, ChannelID, EventType_AudioClip, Start, &Clip);
    };
    clips.SendDeleteEvent = SendDeleteEvent;
    clips.SendAddEventsDone = [](std::int32_t ChannelID) { SendMsg(Msg_AddEventsDone, ChannelID); };
}

// The dispatcher and the undo steps tell the project's channel list of each
// change; the list is the model's, with or without a window to draw it.
void InstallChannelsList() { Views().ChannelsList = &ProjectChannelsList(); }

}  // namespace

void InstallProgramWiring() {
    InstallDispatcherSends();
    InstallUserInterface();
    InstallClock();
    InstallOutput();
    InstallInput();
    InstallUndo();
    InstallRuns();
    InstallRouting();
    InstallHotKeys();
    InstallChannelsList();
    InstallVSTChains();
    InstallAudioClips();
    InstallMusicCreator();
}

void ResetProgramWiring() {
    Services() = ModelServices{};
    ChannelServices() = ChannelManagerServices{};
    MsgServices() = DispatcherServices{};
    PartPlayers() = PartPlayerServices{};
    OutputServices = OutputDeviceServices{};
    RenderModuleServices() = RenderServices{};
    MidiServices() = MidiSendServices{};
    SetMidiInVelocityStore(nullptr);
    UndoStepServices() = UndoServices{};
    ProjectHooks() = ProjectServices{};
    InstallUndoPushTarget(nullptr);
    SetSongTempoMap(nullptr);
    RunHooks() = RunServices{};
    EditorHooks() = EditorServices{};
    HotKeyHooks() = HotKeyServices{};
    ClipFileHooks() = ClipFileServices{};
    corvane::SetInstrumentSink(nullptr);
    if (InstalledPluginHost() == &VSTProjectHost()) InstallPluginHost(nullptr);
    if (InstalledChainEffectLoader() == &LoadedEffectsForChains()) InstallChainEffectLoader(nullptr);
    InstallInstrumentStreams(nullptr);
    if (ChannelFxHooks().Chains == &VSTChannelFxChains()) ChannelFxHooks().Chains = nullptr;
    if (VSTInstrumentHooks().Host == &LoadedVSTInstrumentHost()) VSTInstrumentHooks().Host = nullptr;
    VSTLoadingHooks().List = nullptr;
    if (VSTInstrumentHooks().Menus == &ProgramVSTMenuModels()) VSTInstrumentHooks().Menus = nullptr;
    VSTLoadingHooks().BuildLoadedVSTiMenu = nullptr;
    if (Views().ChannelsList == &ProjectChannelsList()) Views().ChannelsList = nullptr;
    ResetMusicCreatorWiring();
}

std::vector<hooks::HookState> ProgramHooks() {
    std::vector<hooks::HookState> out;
    hooks::AppendStates(out, "ModelServices", Services(), kModelServiceHooks);
    hooks::AppendStates(out, "ChannelManagerServices", ChannelServices(), kChannelServiceHooks);
    hooks::AppendStates(out, "DispatcherServices", MsgServices(), kDispatcherServiceHooks);
    hooks::AppendStates(out, "PartPlayerServices", PartPlayers(), kPartPlayerHooks);
    hooks::AppendStates(out, "OutputDeviceServices", OutputServices, kOutputDeviceHooks);
    hooks::AppendStates(out, "RenderServices", RenderModuleServices(), kRenderServiceHooks);
    hooks::AppendStates(out, "MidiSendServices", MidiServices(), kMidiSendHooks);
    hooks::AppendStates(out, "UndoServices", UndoStepServices(), kUndoServiceHooks);
    hooks::AppendStates(out, "RunServices", RunHooks(), kRunServiceHooks);
    hooks::AppendStates(out, "EditorServices", EditorHooks(), kEditorServiceHooks);
    hooks::AppendStates(out, "ProjectServices", ProjectHooks(), kProjectServiceHooks);
    hooks::AppendStates(out, "HotKeyServices", HotKeyHooks(), kHotKeyServiceHooks);
    hooks::AppendStates(out, "ClipFileServices", ClipFileHooks(), kClipFileServiceHooks);
    hooks::AppendStates(out, "VSTInstrumentServices", VSTInstrumentHooks(), kVSTInstrumentHooks);
    hooks::AppendStates(out, "VSTLoadingServices", VSTLoadingHooks(), kVSTLoadingHooks);
    hooks::AppendStates(out, "MCEngineServices", MCEngineHooks(), kMCEngineHooks);
    out.push_back({"LoadedVST.Windows", InstalledVSTWindows() != nullptr});
    out.push_back({"PluginHost.Project", InstalledPluginHost() != nullptr});
    out.push_back({"UndoPush.Target", InstalledUndoPushTarget() != nullptr});
    out.push_back({"ChannelFxServices.Chains", ChannelFxHooks().Chains != nullptr});
    out.push_back({"ChannelFxServices.Windows", ChannelFxHooks().Windows != nullptr});
    out.push_back({"Views.ChannelsList", Views().ChannelsList != nullptr});
    out.push_back({"SongClock.TempoMap", InstalledSongTempoMap() != nullptr});
    out.push_back({"MidiIn.VelocityStore", InstalledMidiInVelocityStore() != nullptr});
    out.push_back({"EventPlayer.InstrumentSink", corvane::InstalledInstrumentSink() != nullptr});
    return out;
}

std::span<const PendingHook> PendingHooks() { return kPending; }

}  // namespace mvr
