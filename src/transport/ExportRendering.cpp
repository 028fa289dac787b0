#include "transport/ExportRendering.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "base/TextRoutines.h"
#include "base/VGetTickCount.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "output/CHannelPlayerClass.h"
#include "output/DLSListClass.h"
#include "output/GCM_Midi.h"
#include "output/MidiCapture.h"
#include "output/OutputFX.h"
#include "output/PartPlayers.h"
#include "output/midiapi.h"
#include "model/OutputChannels.h"
#include "model/TempoChangeClass.h"
#include "output/DueStamp.h"
#include "platform/time/Clock.h"
#include "platform/ui/Ui.h"
#include "platform/vst/Melvora.h"
#include "transport/ExportServices.h"
#include "transport/Player_Recorder.h"
#include "transport/RunServices.h"
#include "vst/VstDsp.h"

namespace mvr {

AudioLib::Handle WavEncoder = 0;
AudioLib::Handle WmaEncoder = 0;
AudioLib::Handle LevelDSP = 0;
AudioLib::Handle WmaFillDSP = 0;
AudioLib::WaveFormatEx WaveFormat;
std::atomic<bool> ExportRunning{false};

namespace {

constexpr double kAutomationStep = 1.0 / 64.0;
// The silence a WMA file starts with when its codec does not say how far it
// runs ahead: 1,000 frames.
constexpr std::int64_t kWmaLeadInFrames = 1000;
constexpr std::int32_t kLevelDSPPriority = 100;
constexpr std::int32_t kWmaFillDSPPriority = 0;
constexpr std::int32_t kStepMs = 10;
constexpr int kPassesPerYield = 11;

// The largest sample (16-bit scale) of a block of 16-bit stereo frames.
std::int32_t BlockPeak(const std::uint8_t* block, std::size_t frames) {
    std::int32_t peak = 0;
    for (std::size_t i = 0; i < frames * 2; ++i) {
        const auto v = static_cast<std::int16_t>(block[2 * i] | (block[2 * i + 1] << 8));
        peak = std::max(peak, std::abs(static_cast<std::int32_t>(v)));
    }
    return peak;
}

// The export's last block fades from full level to silence, so the file never
// ends in a click: a DSP that runs before the encoders take the block.
struct FadeOut {
    std::uint32_t frames;  // the fade's length
    std::uint32_t done;    // frames faded so far
};
constexpr std::int32_t kFadeDSPPriority = 50;

void FadeOutDSP(AudioLib::Handle, AudioLib::Handle, void* buffer, std::uint32_t lengthBytes, void* user) {
    auto& fade = *static_cast<FadeOut*>(user);
    auto* p = static_cast<std::uint8_t*>(buffer);
    const std::uint32_t frames = lengthBytes / 4;
    const double last = fade.frames > 1 ? fade.frames - 1 : 1;
    for (std::uint32_t f = 0; f < frames; ++f, ++fade.done) {
        const double gain = fade.done >= fade.frames - 1 ? 0.0 : 1.0 - fade.done / last;
        for (int c = 0; c < 2; ++c) {
            std::uint8_t* s = p + 4 * f + 2 * c;
            const auto v = static_cast<std::int16_t>(s[0] | (s[1] << 8));
            const auto out = static_cast<std::int16_t>(std::lround(v * gain));
            s[0] = static_cast<std::uint8_t>(out & 0xFF);
            s[1] = static_cast<std::uint8_t>((out >> 8) & 0xFF);
        }
    }
}

void EncoderMessage(const std::string& Text) { ui::MsgBox("frmExportAudio::StartExport\r\n" + Text); }

}  // namespace

void Init_WaveFormat() {
    WaveFormat.FormatTag = 1;
    WaveFormat.Channels = 2;
    WaveFormat.SamplesPerSec = 44100;
    WaveFormat.AvgBytesPerSec = 4 * 44100;
    WaveFormat.BlockAlign = 4;
    WaveFormat.BitsPerSample = 16;
    WaveFormat.ExtraSize = 0;
}

bool Start_Encoder(const std::string& Path, std::int32_t Bitrate, AudioLib::Handle Mixer, std::int32_t Mode) {
    AudioLib::Handle encoder = 0;
    if (Mode == kExportWav) {
        Init_WaveFormat();
        encoder = WavEncoder = AudioLib::Encode_StartACMFile(Mixer, WaveFormat, AudioLib::kEncodePause, Path);
    } else {
        encoder = WmaEncoder = AudioLib::WMA_EncodeOpenFile(44100, 2, 0, static_cast<std::uint32_t>(Bitrate), Path);
    }
    if (encoder == 0) {
        const std::int32_t code = AudioLib::ErrorGetCode();
        std::string detail;
        if (code == AudioLib::kErrorCreate) detail = " [Error creating file]";
        if (code == AudioLib::kErrorNotAvailable) detail = " [Invalid format]";
        if (Mode == kExportWma && code == AudioLib::kErrorWmaCodec) detail = " [FFmpeg's WMA encoder needed]";
        EncoderMessage("Error starting encoder" + detail);
        return false;
    }
    LevelDSP = AudioLib::ChannelSetDSP(Mixer, melvora::get_GetLevelDSP_memaddress(), nullptr, kLevelDSPPriority);
    if (Mode == kExportWav) {
        AudioLib::Encode_SetPaused(WavEncoder, false);
        return true;
    }
    WmaFillDSP = AudioLib::ChannelSetDSP(Mixer, melvora::get_WMAEncoderFillDSP_memaddress(),
                                         reinterpret_cast<void*>(static_cast<std::uintptr_t>(WmaEncoder)),
                                         kWmaFillDSPPriority);
    if (WmaFillDSP == 0) {
        EncoderMessage("Error setting WMA encoder dsp");
        // Nothing was encoded: no empty file takes the target's name.
        AudioLib::Encode_Discard(WmaEncoder);
        WmaEncoder = 0;
        AudioLib::ChannelRemoveDSP(Mixer, LevelDSP);
        LevelDSP = 0;
        return false;
    }
    // The codec holds back its first samples (a decoder's output starts that many
    // frames in): silence of that length goes first, so that the decoded file
    // starts on the song's first sample and every note sounds at its own time.
    const std::int64_t delay = AudioLib::WMA_EncodeDelay(WmaEncoder);
    const std::int64_t leadIn = delay >= 0 ? delay : kWmaLeadInFrames;
    if (leadIn > 0) {
        const std::vector<std::uint8_t> silence(static_cast<std::size_t>(leadIn) * 4, 0);
        AudioLib::WMA_EncodeWrite(WmaEncoder, silence.data(), static_cast<std::uint32_t>(silence.size()));
    }
    return true;
}

bool Stop_Encoder(AudioLib::Handle Mixer, std::int32_t Mode) {
    if (WavEncoder == 0 && WmaEncoder == 0) return true;
    AudioLib::ChannelRemoveDSP(Mixer, LevelDSP);
    LevelDSP = 0;
    bool complete = true;
    if (Mode == kExportWav) {
        complete = AudioLib::Encode_Stop(WavEncoder);
    } else {
        AudioLib::ChannelRemoveDSP(Mixer, WmaFillDSP);
        WmaFillDSP = 0;
        complete = AudioLib::WMA_EncodeClose(WmaEncoder);
    }
    WavEncoder = 0;
    WmaEncoder = 0;
    return complete;
}

void Render_MidiExport() {
    StartMidiCapture();
    const double unit = SongLength > 0.0 ? SongLength / 95.0 : 1.0;

    std::vector<std::unique_ptr<CHannelPlayerClass>> players;
    bool hasAudio = false;
    for (int slot = 0; slot < kUserChannelSlots; ++slot) {
        if (!ChannelSlotInUse(slot)) continue;
        if (IsAudioChannel(ChannelTable[static_cast<std::size_t>(slot)])) {
            hasAudio = true;
            continue;
        }
        auto player = std::make_unique<CHannelPlayerClass>();
        player->SetChannel(0, slot);
        player->Ignora_Rec_ActiveNotes = true;
        player->InitChannel_MidiData();
        player->SetTimePos(0.0);
        if (ChannelClass* cc = ChannelObjects[static_cast<std::size_t>(slot)].ChannelClass.get()) cc->Defrag_Data();
        players.push_back(std::move(player));
    }
    if (players.empty()) {
        EndMidiCapture();
        return;
    }
    if (hasAudio) ui::ShowWarning(kMidiCaptureAudioWarning);

    MidiCaptureTime = 0.0;
    SendAllPatches();
    ApplyAllOutChannelsFX();
    if (PartPlayers().MC_PreparePlayback) PartPlayers().MC_PreparePlayback();
    run::MC_SetTimeOffset(0.0);

    // The position is counted in steps, so that it never drifts from the tick grid.
    std::int64_t step = 0;
    double lastAutomation = -1000.0;
    long shownPercent = -1;
    for (;;) {
        const double t = static_cast<double>(step) / MidiTicksPerBeat;
        const long percent = std::min(100L, static_cast<long>(std::floor(t / unit)));
        if (percent != shownPercent) {
            shownPercent = percent;
            exporting::SetStatusLabel2(std::to_string(percent) + " %");
        }
        MidiCaptureTime = t;
        if (t - lastAutomation >= kAutomationStep) {
            PlayPanAutomationAt(t);
            PlayVolumeAutomationAt(t);
            lastAutomation = t;
        }
        std::size_t done = 0;
        for (auto& p : players) {
            p->PlayDueEvents(t);
            if (p->Done) ++done;
        }
        // The Music Creator plays on until its last part has ended.
        const bool partsPlaying = run::MC_PlayTick(t);
        if (!partsPlaying && done == players.size()) break;
        ++step;
        ui::DoEvents();
    }
    EndMidiCapture();
}

}  // namespace mvr

namespace mvr {

void Export_AudioFile(const std::string& Path, std::int32_t Mode) {
    // A clock that moves only as the export feeds it.
    std::unique_ptr<VGetTickCount> clock = run::NewPlayClock();
    clock->PausedMode = true;
    run::EndWavPreview();
    PendingSeekPos = -1.0;
    clock->CurBPM = SongBPM;
    clock->AddValue = 0.0;
    clock->Factor = 1.0f;
    clock->UseTempoChanges = true;
    VGetTickCount* playClock = clock.get();

    // The audio channels' own mixer (decoding: the export's mixer pulls it), and
    // the players; the run frees the mixer with its players.
    std::unique_ptr<AudioRunMixer> runMixer = run::NewRunMixer(true);
    const AudioLib::Handle audioMixer = runMixer ? runMixer->MixerHandle() : 0;
    if (!BeginExportRun(std::move(clock), std::move(runMixer))) return;

    exporting::DisableMainWindows();
    exporting::ShowStatus("Exporting file...", "Press ESC to cancel.", &ExportRunning);
    DLSList().Load_CurList_Fonts();

    // The synthesizer's outputs decode into the main mixer, which the export pulls.
    const AudioLib::Handle exportMixer =
        AudioLib::Mixer_StreamCreate(static_cast<std::uint32_t>(OutputSampleRate), 2, AudioLib::kStreamDecode);
    if (audioMixer != 0) AudioLib::Mixer_StreamAddChannel(exportMixer, audioMixer, 0);
    run::RebuildAudioRouting(true, 0);
    const AudioLib::Handle mainMixer = GetMainMixer();
    AudioLib::Mixer_StreamAddChannel(exportMixer, mainMixer, 0);

    // The synthesizer outputs start on synthesizers that have played nothing, so
    // that every export of the song renders the same samples: one that has played
    // starts some notes a little differently. Then the patches and the pan and
    // volume the song starts with: the rendering's refreshes send the curves from
    // its 10th millisecond on, and a renewed synthesizer keeps whatever volume it
    // was last given (after an import, none yet). Then a quiet note through the
    // outputs of the channels that sound, the effects, and the Music Creator from
    // the start.
    const std::vector<std::int32_t> midiSlots = ExportRunMidiSlots();
    std::set<std::int32_t> synthOutputs;
    for (std::int32_t slot : midiSlots)
        if (OutputKindOf(ChannelOutputNumber(slot)) != OutputKind::VSTi) synthOutputs.insert(ChannelOutputNumber(slot));
    for (std::int32_t output : synthOutputs) AudioLib::MIDI_StreamRenew(GetSynthStream(output));
    SendAllPatches();
    PlayPanAutomationAt(0.0);
    PlayVolumeAutomationAt(0.0);
    run::RemoveAllOutChannelsFX();
    const ChannelFlags muted = ExportRunMutes();
    SendQuietNotes(midiSlots, muted);
    WaitSeconds(1.0f);
    Midi_AllNotesOff();
    run::ApplyAllOutChannelsFX();
    if (PartPlayers().MC_PreparePlayback) PartPlayers().MC_PreparePlayback();
    run::MC_SetTimeOffset(0.0);
    run::MC_Seek(0.0);
    for (std::int32_t slot = 0; slot < kPlayerSlots; ++slot)
        if (ChannelSlotInUse(slot) && muted[static_cast<std::size_t>(slot)]) run::MC_SetChannelMute(slot, true);

    UpdateSongLength_Enabled = false;
    TempoChanged = false;
    ExportRunning = true;
    KillFileQuiet(Path);

    bool written = false;
    if (Start_Encoder(Path, Global_WMAExport_Bitrate * 1000, exportMixer, Mode)) {
        std::vector<std::uint8_t> buffer(2 * static_cast<std::size_t>(OutputSampleRate) + 1);
        const std::int64_t rate = OutputSampleRate;
        // The song's frames pulled so far; a pass pulls up to the frame of its end,
        // so that the passes never drift from the song's milliseconds.
        std::int64_t pulled = 0;
        auto pull = [&](std::int64_t frames) {
            const auto bytes = static_cast<std::uint32_t>(frames * 4);
            const std::int64_t got = AudioLib::ChannelGetData(exportMixer, buffer.data(), bytes);
            pulled += frames;
            return got >= static_cast<std::int64_t>(bytes);
        };
        // What the players send during a pass sounds at its own frame of the pass.
        const stamp::ScopedStamper stamper([&pulled, rate](double beat) {
            const auto frame = static_cast<std::int64_t>(std::llround(TimePos_To_SongMs(beat) * rate / 1000.0));
            return frame - pulled;
        });
        playClock->Reset();
        std::int32_t lastMs = 0;
        std::int32_t partsTickedMs = 0;
        std::int64_t pass = 0;
        while (ExportRunning) {
            const double t = playClock->GetTime();
            const std::int32_t ms = playClock->GetTimeMS();
            stamp::DueAt(t);
            if (ms - lastMs >= kStepMs) {
                PlayPanAutomationAt(t);
                PlayVolumeAutomationAt(t);
                Show_TimePos(t);
                LastViewRefreshTick = clock::MonotonicMs();
                lastMs = ms;
            }
            Step_AudioPlayers();
            // The MIDI players send what falls due up to the end of the next pass: the
            // synthesizer renders up to one of its blocks beyond the frames pulled, and
            // must know every event of a block before it renders it.
            playClock->PausedMode_TimeMS += kStepMs;
            // The accompaniment's parts start their events and send their notes at
            // the ticks they are given: ticked every millisecond up to the pass's
            // end, each note sounds at its own millisecond, as in playback.
            const std::int32_t passEndMs = playClock->PausedMode_TimeMS + kStepMs;
            for (; partsTickedMs < passEndMs; ++partsTickedMs) {
                const double beat = TimeMS_To_TimePos(partsTickedMs);
                stamp::DueAt(beat);
                run::MC_PlayTick(beat);
            }
            Step_MidiPlayersAt(TimeMS_To_TimePos(passEndMs));
            if (MidiPlayersDone && AudioPlayersDone) ExportRunning = false;
            if (++pass % kPassesPerYield == 0) ui::DoEvents();
            pull(static_cast<std::int64_t>(playClock->PausedMode_TimeMS) * rate / 1000 - pulled);
        }
        // The pass the players ran ahead.
        pull(static_cast<std::int64_t>(playClock->PausedMode_TimeMS + kStepMs) * rate / 1000 - pulled);

        // The tail: 50 ms blocks while the song still sounds, 25 s at most, and a
        // last block that fades to silence.
        stamp::DueAt(-1.0);
        Midi_AllNotesOff();
        const std::int64_t tailFrames = rate / 20;
        std::int32_t level = BlockPeak(buffer.data(), static_cast<std::size_t>(
                                                          std::min<std::int64_t>(tailFrames, rate / 100)));
        for (std::int32_t blocks = 0; blocks < kTailBlocks && level >= kTailLevel; ++blocks) {
            if (!pull(tailFrames)) break;
            level = BlockPeak(buffer.data(), static_cast<std::size_t>(tailFrames));
            ui::DoEvents();
        }
        FadeOut fade{static_cast<std::uint32_t>(tailFrames), 0};
        const AudioLib::Handle fadeDsp = AudioLib::ChannelSetDSP(exportMixer, &FadeOutDSP, &fade, kFadeDSPPriority);
        if (fadeDsp != 0) {
            pull(tailFrames);
            AudioLib::ChannelRemoveDSP(exportMixer, fadeDsp);
        }
        written = Stop_Encoder(exportMixer, Mode);
        if (!written) ui::MsgBox(kExportFileError, ui::Buttons::OK, ui::Icon::Error);
    } else {
        ui::MsgBox(kExportFileError, ui::Buttons::OK, ui::Icon::Error);
    }
    ExportRunning = false;

    run::MC_MuteAll();
    if (audioMixer != 0) AudioLib::Mixer_ChannelRemove(audioMixer);
    AudioLib::Mixer_ChannelRemove(mainMixer);
    AudioLib::StreamFree(exportMixer);
    run::RebuildAudioRouting(false, 0);
    DLSList().Load_CurList_Fonts();
    exporting::CloseStatus();
    exporting::EnableMainWindows();
    UpdateSongLength_Enabled = true;
    run::UpdateSongLength();
    SendAllPatches();
    run::ApplyAllOutChannelsFX();
    ApplyVolumeAutomationStart();
    Midi_AllNotesOff();
    EndExportRun();
}

}  // namespace mvr
