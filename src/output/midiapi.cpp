/*
 * Opens and closes the program's one output, which is either a MIDI-out device or the audio engine
 * with its 32 synthesizer streams. OpenOutputDevice closes the previous output, then sets
 * DirectXOutputActive and fills either MidiOutHandle or, through AudioEngine_Init and
 * CreateSynthStreams, SynthStreams. The volume calls, OutputKindOf and SetupPlayerOutput read that
 * flag to choose their way of working. SetupPlayerOutput copies the handles of the moment, so it
 * has to run again after an output was opened or closed. EnumMidiDevices fills the device tables
 * and needs no open output.
 */
#include "output/midiapi.h"

#include <algorithm>
#include <cmath>

#include "base/Settings.h"
#include "base/TextRoutines.h"
#include "model/OutputChannels.h"
#include "output/AudioLibraryCalls.h"
#include "output/OutputFX.h"
#include "platform/audio/AudioEngine.h"
#include "platform/eventplayer/Corvane.h"
#include "platform/ui/Ui.h"

namespace mvr {

std::int32_t DirectXOutputActive = 0;
bool SynthRunning = false;
midi::DeviceHandle MidiOutHandle = 0;
std::int32_t OutputSampleRate = kSynthSampleRate;
std::array<audio::Handle, 32> SynthStreams{};
std::array<std::uint32_t, 32> PlayerOutputHandles{};
corvane::StreamTable PlayerStreamTable{};
std::array<MidiDeviceEntry, kMidiDeviceTableSize> MidiOutDevices;
std::array<MidiDeviceEntry, kMidiDeviceTableSize> MidiInDevices;
std::int32_t MidiOutLast = 0;
std::int32_t MidiInLast = -1;
OutputDeviceServices OutputServices;

namespace {

// The mapper and the synthesizer take two entries of the output table.
constexpr int kMaxListedOutDevices = kMidiDeviceTableSize - 2;

const char* InitFailureReason(std::int32_t code) {
    switch (code) {
        case AudioLib::kErrorMemory:
            return "Not enough memory";
        case AudioLib::kErrorFormat:
            return "Invalid output format";
        case AudioLib::kErrorAlreadyStarted:
            return "Device already initialized";
        default:
            return "";
    }
}

}  // namespace

// The flag is asked before the channel, so an output marked IsVSTi still counts as MidiDevice
// while a MIDI device is open. A number outside the channel table gives SoundFont when the
// synthesizer is the output.
OutputKind OutputKindOf(std::int32_t OutputNumber) {
    if (DirectXOutputActive == 0) return OutputKind::MidiDevice;
    if (OutputNumber >= 0 && OutputNumber < kOutputChannelCount &&
        OutputChannels[static_cast<std::size_t>(OutputNumber)].IsVSTi != 0)
        return OutputKind::VSTi;
    return OutputKind::SoundFont;
}

namespace {

void OpenDevice(std::int32_t DeviceID, bool FreeSynth) {
    CloseOutputDevice(FreeSynth);
    if (DeviceID == DirectXDeviceID) {
        DirectXOutputActive = -1;
        // An engine kept alive by FreeSynth false is taken over with its streams; starting it a
        // second time would fail.
        if (SynthRunning) return;
        if (AudioEngine_Init(kSynthSampleRate)) return;
    }
    // An engine that did not start falls through to here too, so the flag has to go back to 0
    // before the MIDI side is tried.
    DirectXOutputActive = 0;
    midi::DeviceHandle handle = 0;
    if (midi::OpenOut(DeviceID, handle) == midi::OpenError::None) {
        MidiOutHandle = handle;
    } else {
        MidiOutHandle = 0;
        ui::MsgBox("Can't open Output device\rTry configuring the Output device", ui::Buttons::OK,
                   ui::Icon::Warning);
    }
}

}  // namespace

void OpenOutputDevice(std::int32_t DeviceID, bool FreeSynth) {
    OpenDevice(DeviceID, FreeSynth);
    if (OutputServices.DeviceOpened) OutputServices.DeviceOpened();
}

void CloseOutputDevice(bool FreeSynth) {
    // DirectXOutputActive is not touched here; the callers set it after the close.
    if (SynthRunning && FreeSynth) AudioEngine_Free();
    if (MidiOutHandle != 0) {
        midi::CloseOut(MidiOutHandle);
        MidiOutHandle = 0;
    }
}

bool AudioEngine_Init(std::int32_t SampleRate) {
    EmptyFXSlotTable();
    ChDirToAppPath();
    // The upper 16 bits hold the version, so 0x02030000 to 0x0203FFFF pass whatever the lower half
    // says.
    if ((AudioLib::GetVersion() >> 16) != 0x0203) {
        ui::MsgBox("An incorrect version of BASS.DLL was loaded", ui::Buttons::OK, ui::Icon::Error);
        return false;
    }
    // Set before the streams are made, because CreateSynthStreams takes its rate from here.
    OutputSampleRate = SampleRate;
    if (!AudioLib::Init(AudioLib::kDefaultDevice, static_cast<std::uint32_t>(SampleRate), AudioLib::kInitLatency,
                        nullptr, nullptr)) {
        ui::MsgBox(std::string("Can't initialize device: ") + "\r\n" + InitFailureReason(AudioLib::ErrorGetCode()),
                   ui::Buttons::OK, ui::Icon::Error);
        return false;
    }
    AudioEngine_SetBuffer();
    CreateSynthStreams(true);
    SynthRunning = true;
    return true;
}

std::int32_t AudioEngine_SetBuffer() {
    AudioLib::Info info;
    const std::int32_t minBuffer = AudioLib::GetInfo(info) ? info.MinBuffer : 0;
    // The setting itself is raised to the floor: with a minimum of 20 a setting of 15 becomes 30,
    // while 100 stays. The return value is the floor, not the length in use.
    if (Global_BASSBufferSize < minBuffer + 10) Global_BASSBufferSize = minBuffer + 10;
    AudioLib::SetConfig(AudioLib::kConfigUpdatePeriod, 0);
    AudioLib::SetConfig(AudioLib::kConfigBuffer, static_cast<std::uint32_t>(Global_BASSBufferSize));
    return minBuffer + 10;
}

void CreateSynthStreams(bool Decode) {
    const std::uint32_t flags = Decode ? AudioLib::kStreamDecode : 0;
    // Starts as zeros, so a stream that was not made is stored as 0, which the rest of the module
    // reads as none.
    std::array<audio::Handle, 32> made{};
    (void)AudioLib::MIDI_StreamCreateSet(32, 1, flags, static_cast<std::uint32_t>(OutputSampleRate), made.data());
    for (int n = 0; n < 32; ++n) {
        const audio::Handle stream = made[static_cast<std::size_t>(n)];
        SynthStreams[static_cast<std::size_t>(n)] = stream;
        // Each stream has a single MIDI channel, number 0, so the drum output has to be told by an
        // event that this channel plays drums.
        if (n == kDrumOutput) AudioLib::MIDI_StreamEvent(stream, 0, AudioLib::kMidiEventDrums, 1);
        (void)AudioLib::ChannelPlay(stream, false);
    }
}

void AudioEngine_Free() {
    AudioLib::Free();
    SynthStreams.fill(0);  // freed with the engine
    SynthRunning = false;
}

audio::Handle GetSynthStream(std::int32_t OutputNumber) {
    if (OutputNumber < 0 || OutputNumber >= 32) return 0;
    return SynthStreams[static_cast<std::size_t>(OutputNumber)];
}

// Goes by the channel's IsVSTi alone and does not look at DirectXOutputActive. Outputs without an
// instrument get their stream, or 0 when the engine is not running.
std::uint32_t GetOutChannelHandle(std::int32_t OutputNumber) {
    if (OutputNumber < 0 || OutputNumber >= kOutputChannelCount) return 0;
    const auto& oc = OutputChannels[static_cast<std::size_t>(OutputNumber)];
    if (oc.IsVSTi != 0) return static_cast<std::uint32_t>(oc.VSTiHandle);
    return GetSynthStream(OutputNumber);
}

void SetupPlayerOutput() {
    const std::int32_t mode = DirectXOutputActive != 0 ? corvane::kOutputModeSynth : corvane::kOutputModeMidi;
    // The streams are copied in MIDI mode as well; only element 0 is then replaced by the device.
    for (std::size_t i = 0; i < 32; ++i) PlayerOutputHandles[i] = SynthStreams[i];
    if (mode == corvane::kOutputModeMidi) PlayerOutputHandles[0] = MidiOutHandle;
    corvane::Init_SetOutput(mode, PlayerOutputHandles);

    corvane::StreamTable& table = PlayerStreamTable;
    table = {};
    for (int i = 0; i < kOutputChannelCount; ++i) {
        const auto& oc = OutputChannels[static_cast<std::size_t>(i)];
        auto& entry = table[static_cast<std::size_t>(i)];
        const auto stream = static_cast<std::int32_t>(SynthStreams[static_cast<std::size_t>(i)]);
        if (oc.IsVSTi == 0) {
            entry = {0, 0, stream};
            continue;
        }
        // An instrument that is not loaded falls back to the SoundFont stream of the same output:
        // the first field becomes 0, but the MIDI channel is kept.
        std::int32_t handle = 0;
        const bool loaded = OutputServices.FindInstrument && OutputServices.FindInstrument(oc.VSTiKey, handle);
        if (loaded) entry = {1, oc.VSTiMidiChannel, handle};
        else entry = {0, oc.VSTiMidiChannel, stream};
    }
    corvane::Init_BassStreamData(table);
}

void EnumMidiDevices() {
    MidiOutDevices.fill(MidiDeviceEntry{});
    MidiInDevices.fill(MidiDeviceEntry{});

    int n = midi::OutDeviceCount();
    if (n > kMaxListedOutDevices) n = kMaxListedOutDevices;
    // The index is the device ID plus 1. With three devices the mapper (-1) takes entry 0, the
    // devices take 1 to 3 and the synthesizer 4, which is then MidiOutLast. At the limit of 49
    // devices the synthesizer lands on 50, the table's last entry.
    for (int id = MidiMapperID; id < n; ++id)
        MidiOutDevices[static_cast<std::size_t>(id + 1)] = {midi::OutDeviceName(id), id, 0};

    int m = midi::InDeviceCount();
    if (m > kMidiDeviceTableSize) m = kMidiDeviceTableSize;
    MidiInLast = m - 1;
    for (int k = 0; k < m; ++k) MidiInDevices[static_cast<std::size_t>(k)] = {midi::InDeviceName(k), k, 0};

    MidiOutLast = n + 1;
    MidiOutDevices[static_cast<std::size_t>(n + 1)] = {kSynthDeviceName, DirectXDeviceID, 1};
}

bool GetMasterVolume(std::int32_t& Left) {
    // With the synthesizer the master volume is the engine's output gain; a MIDI
    // device has no volume of ours to read.
    if (DirectXOutputActive == 0 || !audio::IsStarted()) return false;
    // A gain of 0.5 gives 32767.5, which goes to the even neighbour 32768.
    Left = static_cast<std::int32_t>(std::nearbyint(static_cast<double>(audio::OutputGain()) * 65535.0));
    return true;
}

void SetMasterVolume(std::int32_t Volume) {
    if (DirectXOutputActive == 0) return;
    audio::SetOutputGain(static_cast<float>(std::clamp(Volume, 0, 65535)) / 65535.0f);
}

std::int32_t MasterVolumeBarValue(std::int32_t Left) {
    const double left = std::max(Left, kMasterVolumeFloor);
    return static_cast<std::int32_t>(std::nearbyint(left * 0.0015259));
}

// Multiplying before dividing keeps the value exact: 50 gives 32767.5 and so 32768.
std::int32_t MasterVolumeFromBar(std::int32_t NewValue) {
    // NewValue x 655.35, computed exactly enough for the halves to land on .5.
    return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(NewValue) * 65535.0 / 100.0));
}

void ResetOutputDevices() {
    // Must come first, since it needs SynthRunning and MidiOutHandle to know what is still open.
    CloseOutputDevice(true);
    DirectXOutputActive = 0;
    SynthRunning = false;
    MidiOutHandle = 0;
    OutputSampleRate = kSynthSampleRate;
    SynthStreams.fill(0);
    PlayerOutputHandles.fill(0);
    PlayerStreamTable = {};
    MidiOutDevices.fill(MidiDeviceEntry{});
    MidiInDevices.fill(MidiDeviceEntry{});
    MidiOutLast = 0;
    MidiInLast = -1;
    OutputServices = {};
}

}  // namespace mvr
