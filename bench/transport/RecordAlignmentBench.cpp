// How well a take recorded while the song plays lines up with the song:
//   record_alignment_ratio  On a private PulseAudio server (its default source
//       is its null sink's monitor), the engine plays into the sink; one audio
//       channel plays a click at beat 4 (120 BPM: 2,000 ms into the song) while
//       another records the server's default source from beat 0 through the
//       recording run, to beat 6. The click's distance from 2,000 ms in the take
//       is set against the latency the recorder dropped from the take's start:
//       without the drop the click would lie that far late. Goal <= 0.5.
// Also printed, in ms: the distance and the dropped latency.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/AudioChannelPlayer.h"
#include "audio/AudioFiles.h"
#include "audio/AudioRecorder.h"
#include "audio/WavSnapshot.h"
#include "base/Settings.h"
#include "base/VGetTickCount.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/RecordingDevices.h"
#include "project/ProjectState.h"
#include "support/PrivatePulseServer.h"
#include "support/TempDir.h"
#include "transport/AudioRecordingRun.h"
#include "transport/AudioRunMixers.h"
#include "transport/ProjectTempoMap.h"
#include "transport/RunServices.h"

namespace {

using namespace mvr;

constexpr std::uint32_t kRate = 44100;
constexpr double kBytesPerMs = 176.4;  // 16-bit stereo
constexpr double kClickBeat = 4.0;
constexpr double kClickMs = 2000.0;   // beat 4 at 120 BPM
constexpr double kEndBeat = 6.0;
constexpr int kClickFrames = 441;     // 10 ms
constexpr std::int16_t kClickLevel = 16000;
constexpr int kFound = 4000;          // the level that counts as the click in the take

void PutU16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void PutU32(std::string& out, std::uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// A 16-bit stereo WAV file of one second: a square click of 10 ms, then silence.
bool WriteClickWav(const std::string& path) {
    const std::uint32_t frames = kRate;
    const std::uint32_t data = frames * 4;
    std::string out = "RIFF";
    PutU32(out, 36 + data);
    out += "WAVEfmt ";
    PutU32(out, 16);
    PutU16(out, 1);
    PutU16(out, 2);
    PutU32(out, kRate);
    PutU32(out, kRate * 4);
    PutU16(out, 4);
    PutU16(out, 16);
    out += "data";
    PutU32(out, data);
    for (std::uint32_t f = 0; f < frames; ++f) {
        const std::int16_t s = f < static_cast<std::uint32_t>(kClickFrames) ? ((f / 20) % 2 ? -kClickLevel : kClickLevel) : 0;
        PutU16(out, static_cast<std::uint16_t>(s));
        PutU16(out, static_cast<std::uint16_t>(s));
    }
    std::ofstream file(path, std::ios::binary);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

// The samples of a 16-bit WAV file written by the recorder (data at byte 44).
std::vector<std::int16_t> ReadTake(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples;
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                    (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return samples;
}

int Fail(const char* why) {
    std::fprintf(stderr, "record_alignment: %s\n", why);
    std::printf("record_alignment_ratio: nan x\n");
    return 1;
}

}  // namespace

int main() {
    if (!test::PrivatePulseServer::Available()) {
        std::fprintf(stderr, "record_alignment: PulseAudio is not installed\n");
        std::printf("record_alignment_ratio: nan x\n");
        return 0;
    }
    test::PrivatePulseServer pulse;
    if (!pulse.Running()) return Fail("the private PulseAudio server did not start");
    test::TempDir dir;

    // The engine on the server's sink.
    int device = -1;
    const std::vector<audio::DeviceDescription> devices = audio::ListOutputDevices();
    for (std::size_t i = 0; i < devices.size() && device < 0; ++i)
        if (devices[i].driver.find("Pulse") != std::string::npos) device = static_cast<int>(i);
    if (device < 0 || !audio::Init(device, kRate, 0)) return Fail("the engine did not start on PulseAudio");
    // The recording device: the server's default source.
    const std::vector<audio::RecordingDeviceEntry> inputs = audio::ListRecordingDevices(audio::SystemRecording());
    if (inputs.empty()) return Fail("no recording device");

    // The song: 120 BPM, a click clip at beat 4 on one audio channel, another to record.
    Projects_AudioPath = dir.Path();
    ProjectID = 0;
    SongBPM = 120;
    TempoMap.Clear();
    UseProjectTempoMap();
    Global_UseThreadEngine = 0;
    constexpr std::int32_t kClickSlot = 0, kTakeSlot = 1;
    if (AddChannel(1001, true, kClickSlot, true, "Click") != kClickSlot ||
        AddChannel(1002, true, kTakeSlot, true, "Take") != kTakeSlot)
        return Fail("the channels could not be made");
    const std::int32_t clickN = Get_FreeAudioFileN(0);
    if (!WriteClickWav(Get_AudioFilePath(clickN))) return Fail("the click's file could not be written");
    AudioClipData clip;
    clip.FadeInEndMS = -1;
    clip.FadeOutStartMS = -1;
    clip.FileN = clickN;
    if (!Create_WavSnapshot(Get_AudioFilePath(clickN), Get_SnapshotPath(clickN), 10, clip.LengthMS))
        return Fail("the click's overview could not be made");
    ChannelObjects[kClickSlot].ChannelClass->AddNewEvent(EventType_AudioClip, kClickBeat, &clip, false);

    // The recording run from beat 0 to beat 6, its passes on the plain driver.
    RunHooks().NewRunMixer = [](bool DecodeMode) { return NewAudioRunMixer(DecodeMode); };
    AudioClipFileOf() = [](std::int32_t FileN) { return Get_AudioFilePath(FileN); };
    const std::int32_t takeN = Get_FreeAudioFileN(0);
    const std::string takePath = Get_AudioFilePath(takeN);
    if (Start_AudioRecording(inputs.front().device, 2, takePath) != 0) return Fail("the recording did not start");
    RecStartPos = 0.0;
    RecEndPos = kEndBeat;
    bool ended = false;
    RecordWithPlayback(kTakeSlot, 0.0, false, false, [&] { ended = true; });
    if (!ended) return Fail("the run did not end");
    const double droppedMs = RecSkipBytes / kBytesPerMs;
    audio::Free();

    const std::vector<std::int16_t> take = ReadTake(takePath);
    std::size_t at = 0;
    while (at < take.size() && std::abs(take[at]) < kFound) ++at;
    if (at >= take.size()) {
        int peak = 0;
        for (const std::int16_t s : take) peak = std::max(peak, std::abs(static_cast<int>(s)));
        std::fprintf(stderr, "record_alignment: %zu samples in the take, peak %d\n", take.size(), peak);
        return Fail("the click is not in the take");
    }
    const double clickMs = static_cast<double>(at / 2) * 1000.0 / kRate;
    const double distanceMs = std::abs(clickMs - kClickMs);
    std::fprintf(stderr, "record_alignment: the click at %.1f ms of a take of %.1f ms\n", clickMs,
                 static_cast<double>(take.size() / 2) * 1000.0 / kRate);
    std::printf("record_alignment_click_distance: %.1f ms\n", distanceMs);
    std::printf("record_alignment_latency_dropped: %.1f ms\n", droppedMs);
    std::printf("record_alignment_ratio: %.3f x\n", droppedMs > 0.0 ? distanceMs / droppedMs : NAN);
    return 0;
}
