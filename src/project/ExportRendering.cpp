/*
 * Holds the two halves of exporting a song. For sound files, an encoder and its DSPs are hung on a
 * mixer channel and later taken off; the handles are globals shared by start and stop, so one
 * export runs at a time and both calls need the same mixer and mode. For MIDI, no mixer is
 * involved: channel players are stepped through the song on a tick grid while capture mode is on,
 * until they have all reported that they are done.
 */
#include "project/ExportRendering.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "output/CHannelPlayerClass.h"
#include "output/GCM_Midi.h"
#include "output/MidiCapture.h"
#include "output/OutputFX.h"
#include "output/PartPlayers.h"
#include "platform/ui/Ui.h"
#include "platform/vst/Melvora.h"
#include "transport/ExportServices.h"

namespace mvr {

AudioLib::Handle WavEncoder = 0;
AudioLib::Handle WmaEncoder = 0;
AudioLib::Handle LevelDSP = 0;
AudioLib::Handle WmaFillDSP = 0;
AudioLib::WaveFormatEx WaveFormat;

namespace {

// In beats. The capture loop steps by 1/192 beat, so pan and volume automation is played on every
// third step: 3/192 = 1/64.
constexpr double kAutomationStep = 1.0 / 64.0;
constexpr std::uint32_t kWmaSilenceBytes = 4000;  // 1,000 frames
constexpr std::int32_t kLevelDSPPriority = 100;
constexpr std::int32_t kWmaFillDSPPriority = 0;

void EncoderMessage(const std::string& Text) { ui::MsgBox("frmExportAudio::StartExport\r\n" + Text); }

}  // namespace

// 16-bit stereo PCM: a frame is 2 channels of 2 bytes, hence BlockAlign 4 and 4 * 44100 = 176,400
// bytes per second. The fields depend on each other and must be changed together.
void Init_WaveFormat() {
    WaveFormat.FormatTag = 1;
    WaveFormat.Channels = 2;
    WaveFormat.SamplesPerSec = 44100;
    WaveFormat.AvgBytesPerSec = 4 * 44100;
    WaveFormat.BlockAlign = 4;
    WaveFormat.BitsPerSample = 16;
    WaveFormat.ExtraSize = 0;
}

// On failure the user has been told and no encoder is left open, so the caller has nothing to
// stop. Bitrate matters to the WMA branch alone; WAV takes its format from WaveFormat.
bool Start_Encoder(const std::string& Path, std::int32_t Bitrate, AudioLib::Handle Mixer, std::int32_t Mode) {
    AudioLib::Handle encoder = 0;
    if (Mode == kExportWav) {
        // The encoder starts paused, so that nothing is written before the level DSP is attached;
        // the pause is lifted below.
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
        if (Mode == kExportWma && code == AudioLib::kErrorWmaCodec) detail = " [Windows media player 9 needed]";
        EncoderMessage("Error starting encoder" + detail);
        return false;
    }
    LevelDSP = AudioLib::ChannelSetDSP(Mixer, melvora::get_GetLevelDSP_memaddress(), nullptr, kLevelDSPPriority);
    if (Mode == kExportWav) {
        AudioLib::Encode_SetPaused(WavEncoder, false);
        return true;
    }
    // The WMA encoder's handle travels as the DSP's user pointer, which is how the callback is
    // told where to write.
    WmaFillDSP = AudioLib::ChannelSetDSP(Mixer, melvora::get_WMAEncoderFillDSP_memaddress(),
                                         reinterpret_cast<void*>(static_cast<std::uintptr_t>(WmaEncoder)),
                                         kWmaFillDSPPriority);
    // Without this DSP no mixer data would reach the WMA file, so the encoder and the level DSP
    // set up above are undone again.
    if (WmaFillDSP == 0) {
        EncoderMessage("Error setting WMA encoder dsp");
        AudioLib::WMA_EncodeClose(WmaEncoder);
        WmaEncoder = 0;
        AudioLib::ChannelRemoveDSP(Mixer, LevelDSP);
        LevelDSP = 0;
        return false;
    }
    const std::vector<std::uint8_t> silence(kWmaSilenceBytes, 0);
    AudioLib::WMA_EncodeWrite(WmaEncoder, silence.data(), kWmaSilenceBytes);
    return true;
}

// Returns whether the encoder closed properly, and true when none was running. Mode must be the
// one given at the start, as it picks the handle to close.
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
    // Both handles are cleared even after a failed close, so a second call returns at once and
    // does not close the same handle twice.
    WavEncoder = 0;
    WmaEncoder = 0;
    return complete;
}

void Render_MidiExport() {
    StartMidiCapture();
    // The last beat of the song shows as 95 %, leaving room for players that finish later; the
    // figure is capped at 100. With a length of 190 beats the unit is 2, so beat 95 shows 47 %. An
    // empty song uses 1 to avoid dividing by zero.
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
    // Capture mode must be switched off on this way out too. A project with audio channels only
    // ends here, before the warning about them.
    if (players.empty()) {
        EndMidiCapture();
        return;
    }
    if (hasAudio) ui::ShowWarning(kMidiCaptureAudioWarning);

    // The clock is put at the start before the patches and effects are sent, since these belong at
    // time 0 of the capture.
    MidiCaptureTime = 0.0;
    SendAllPatches();
    ApplyAllOutChannelsFX();
    if (PartPlayers().MC_PreparePlayback) PartPlayers().MC_PreparePlayback();

    // The position is counted in steps, so that it never drifts from the tick grid.
    std::int64_t step = 0;
    // Far enough before the start that the automation is played on the very first step, at t = 0.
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
        // Counted afresh on each step, because the loop may end only when the players are all done
        // in the same pass.
        std::size_t done = 0;
        for (auto& p : players) {
            p->PlayNextEvent(t);
            if (p->Done) ++done;
        }
        if (done == players.size()) break;
        ++step;
        // Keeps the progress window painted; other pending window events run here too, in the
        // middle of the capture.
        ui::DoEvents();
    }
    EndMidiCapture();
}

}  // namespace mvr
