#include "audio/AudioRecorder.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "audio/SampleGain.h"
#include "base/TextRoutines.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/CaptureStream.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/BinaryFile.h"
#include "platform/time/Clock.h"

namespace mvr {

// The samples go to the file as the machine holds them.
static_assert(std::endian::native == std::endian::little, "recorded samples are written as little-endian");

std::int32_t RecFile = -1;
bool AudioRecordingActive = false;
bool AudioRecStopRequest = false;
double AudioInputGain = 1.0;
std::int32_t RecInputLevel = 0;
bool InputLevelMeterOn = false;
bool RecActive = false;
std::int64_t RecBytesWritten = 0;
std::int32_t RecSkipBytes = 0;
bool RecSkipDone = false;

namespace {

constexpr std::int32_t kRecordRate = 44100;
constexpr std::int64_t kHeaderBytes = 44;
constexpr std::int64_t kLargestRiffSize = 2147483647;  // 2^31 - 1
constexpr std::int64_t kLatencyWaitMs = 2000;
constexpr std::int32_t kLevelFloor = -60;
constexpr std::int32_t kLevelRange = 60;

AudioRecorderServices& Services() {
    static AudioRecorderServices services;
    return services;
}

// The recording device and file, and what the file holds.
std::unique_ptr<audio::CaptureStream> RecStream;
fs::InPlaceFile RecOut;
std::int32_t RecChannels = 0;
std::int32_t RecBlockAlign = 0;
double RecBytesPerMs = 0.0;
std::vector<std::int16_t> RecBuffer;
// Bytes of samples in the file's data chunk (what the header says during the take).
std::int64_t RecDataInFile = 0;
bool RecFull = false;

audio::CaptureSystem& Capture() {
    audio::CaptureSystem* c = Services().Capture;
    return c ? *c : audio::SystemCapture();
}

std::int64_t NowMs() { return Services().NowMs ? Services().NowMs() : clock::MonotonicMs(); }

void SleepMs(std::int32_t ms) {
    if (Services().SleepMs) Services().SleepMs(ms);
    else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::int64_t MaxDataBytes() {
    const std::int64_t riff = Services().MaxRiffSize > 0 ? Services().MaxRiffSize : kLargestRiffSize;
    const std::int64_t data = riff - (kHeaderBytes - 8);
    return data - data % RecBlockAlign;
}

// The 44-byte header of a 16-bit PCM WAV file at 44,100 Hz, field by field.
std::string WavHeader(std::int32_t Channels, std::uint32_t RiffSize, std::uint32_t DataSize) {
    io::BinaryWriter w;
    w.WriteBytes("RIFF");
    w.WriteUInt32(RiffSize);
    w.WriteBytes("WAVE");
    w.WriteBytes("fmt ");
    w.WriteUInt32(16);
    w.WriteUInt16(1);  // PCM
    w.WriteUInt16(static_cast<std::uint16_t>(Channels));
    w.WriteUInt32(kRecordRate);
    w.WriteUInt32(static_cast<std::uint32_t>(kRecordRate * 2 * Channels));
    w.WriteUInt16(static_cast<std::uint16_t>(2 * Channels));
    w.WriteUInt16(16);
    w.WriteBytes("data");
    w.WriteUInt32(DataSize);
    return w.Take();
}

// Puts both sizes into the header in one write, so that they always agree.
void WriteSizes(std::int64_t RiffSize, std::int64_t DataSize) {
    RecOut.Write(WavHeader(RecChannels, static_cast<std::uint32_t>(RiffSize), static_cast<std::uint32_t>(DataSize)), 0);
}

// Appends samples to the data chunk, as much as the largest take still holds,
// and updates the header; the bytes kept (write errors are let go: the header
// then says what the file really holds).
std::int64_t AppendData(const unsigned char* Bytes, std::int64_t Count) {
    const std::int64_t room = MaxDataBytes() - RecDataInFile;
    if (Count >= room) {
        Count = std::max<std::int64_t>(room, 0);
        RecFull = true;
    }
    if (Count == 0) return 0;
    if (RecOut.Write(std::string_view(reinterpret_cast<const char*>(Bytes), static_cast<std::size_t>(Count))))
        RecDataInFile += Count;
    else  // what did go out, in whole frames
        RecDataInFile = std::max<std::int64_t>((RecOut.Length() - kHeaderBytes) / RecBlockAlign * RecBlockAlign, 0);
    WriteSizes(RecDataInFile + kHeaderBytes - 8, RecDataInFile);
    return Count;
}

// The sizes of a finished take: the RIFF size from the file's length, the data
// size from the bytes written once the latency was dropped (0 before).
void CompleteFile() {
    const long long length = RecOut.Length();
    WriteSizes(std::max<long long>(length, kHeaderBytes) - 8, RecSkipDone ? RecBytesWritten : 0);
    RecOut.Close();
    RecFile = -1;
    RecBuffer.clear();
}

void FreeDevice() {
    if (!RecStream) return;
    RecStream->Stop();
    if (const std::uint64_t lost = RecStream->DroppedBytes(); lost > 0)
        ConsoleLog("Audio recording: " + std::to_string(lost) + " bytes of input were lost (the input buffer was full)");
    RecStream.reset();
}

// The level in dBFS of a block, -60 .. 0 (the floor also for silence).
std::int32_t LevelOf(const std::int16_t* s, std::size_t count) {
    if (count == 0) return kLevelFloor;
    // The sum of squares, exact: a square is at most 2^30.
    std::uint64_t sum = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Eight at a time: pairs of squares summed (at most 2^31, unsigned), then
    // widened into two 64-bit sums.
    const __m128i zero = _mm_setzero_si128();
    __m128i acc = zero;
    for (; i + 8 <= count; i += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i pairs = _mm_madd_epi16(x, x);
        acc = _mm_add_epi64(acc, _mm_unpacklo_epi32(pairs, zero));
        acc = _mm_add_epi64(acc, _mm_unpackhi_epi32(pairs, zero));
    }
    alignas(16) std::uint64_t halves[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(halves), acc);
    sum = halves[0] + halves[1];
#endif
    for (; i < count; ++i) sum += static_cast<std::uint64_t>(static_cast<std::int32_t>(s[i]) * s[i]);
    const double rms = std::sqrt(static_cast<double>(sum) / static_cast<double>(count));
    if (rms <= 0.0) return kLevelFloor;
    const double level = std::nearbyint(20.0 * std::log10(rms / 32768.0));
    return static_cast<std::int32_t>(std::clamp(level, static_cast<double>(kLevelFloor), 0.0));
}

}  // namespace

void Init_AudioRecorder() {
    RecFile = -1;
    AudioRecordingActive = false;
    AudioRecStopRequest = false;
}

AudioRecorderServices& RecorderServices() { return Services(); }

bool AudioRecordingFull() { return RecFull; }

std::int32_t Start_AudioRecording(std::int32_t Device, std::int32_t Channels, const std::string& Path) {
    // A take still open (no stop came) is completed, so that it stays readable.
    if (RecOut.IsOpen()) CompleteFile();
    RecBytesWritten = 0;
    RecDataInFile = 0;
    RecFull = false;
    RecSkipDone = false;
    FreeDevice();
    RecActive = false;

    // The input opens once the output plays at its pace, so that both start
    // from the same moment of the sound server.
    if (!audio::WaitForOutputFlow(static_cast<int>(kLatencyWaitMs)))
        ConsoleLog("Audio recording: the output device takes no blocks; the take may not line up with the song");
    audio::ErrorCode error = audio::ErrorCode::None;
    RecStream = Capture().OpenCapture(Device, Channels, error);
    if (!RecStream) return static_cast<std::int32_t>(error == audio::ErrorCode::None ? audio::ErrorCode::Driver : error);
    RecActive = true;
    RecChannels = Channels;
    RecBlockAlign = 2 * Channels;
    RecBytesPerMs = 16.0 / 8.0 * Channels * kRecordRate / 1000.0;
    if (Path.empty()) return 0;

    std::string why;
    if (!RecOut.Create(Path, &why) || !RecOut.Write(WavHeader(Channels, kHeaderBytes - 8, 0))) {
        ConsoleLog("Audio recording: " + (why.empty() ? "cannot write " + Path : why));
        RecOut.Close();
        KillFileQuiet(Path);
        FreeDevice();
        RecActive = false;
        return 1;
    }
    RecFile = RecOut.Fd();
    RecBuffer.clear();
    return 0;
}

void Measure_RecordLatency() {
    RecSkipDone = false;
    if (!RecActive) return;
    audio::EngineInfo info;
    const std::int64_t outputMs = std::max(audio::BufferLengthMs(), 0) + (audio::GetInfo(info) ? info.latencyMs : 0);

    audio::ErrorCode error = audio::ErrorCode::None;
    if (!RecStream->Start(error))
        ConsoleLog("Audio recording: the input device did not start (error " +
                   std::to_string(static_cast<int>(error)) + ")");
    const std::int64_t start = NowMs();
    std::int64_t waited = 0;
    for (;;) {
        if (RecStream->BytesAvailable() > 0) {
            waited = NowMs() - start;
            break;
        }
        if (NowMs() - start >= kLatencyWaitMs) {
            ConsoleLog("Audio recording: no input within 2 s; the latency is taken without the wait for it");
            waited = 0;
            break;
        }
        SleepMs(1);
    }
    const double latencyMs = static_cast<double>(outputMs + waited);
    const auto bytes = static_cast<std::int64_t>(std::nearbyint(latencyMs * RecBytesPerMs));
    RecSkipBytes = static_cast<std::int32_t>(RecBlockAlign * (bytes / RecBlockAlign));
}

std::int32_t Poll_AudioRecording() {
    if (!RecActive || !RecStream) return 1;
    const std::size_t available = RecStream->BytesAvailable();
    if (available == 0) return 1;
    RecBuffer.resize(available / 2);
    const std::size_t n = RecStream->Take(RecBuffer.data(), available);
    const std::size_t count = n / 2;

    if (AudioInputGain != 1.0) ApplyGain(RecBuffer.data(), count, AudioInputGain);
    if (InputLevelMeterOn) {
        RecInputLevel = LevelOf(RecBuffer.data(), count);
        if (Services().UpdateLevelView) Services().UpdateLevelView(RecInputLevel + kLevelRange, RecInputLevel);
    }
    if (!RecOut.IsOpen() || RecFull) return 1;

    const auto* bytes = reinterpret_cast<const unsigned char*>(RecBuffer.data());
    const auto fetched = static_cast<std::int64_t>(n);
    if (RecSkipDone) {
        RecBytesWritten += AppendData(bytes, fetched);
        return 1;
    }
    RecBytesWritten += fetched;
    if (RecBytesWritten <= RecSkipBytes) return 1;  // still inside the latency
    const std::int64_t tail = RecBytesWritten - RecSkipBytes;
    RecBytesWritten = AppendData(bytes + (fetched - tail), tail);
    RecSkipDone = true;
    return 1;
}

std::int32_t Stop_AudioRecording() {
    if (!RecActive) return 0;
    FreeDevice();
    if (RecOut.IsOpen()) CompleteFile();
    RecActive = false;
    return 0;
}

void ResetAudioRecorder() {
    Stop_AudioRecording();
    if (RecOut.IsOpen()) CompleteFile();
    FreeDevice();
    RecActive = false;
    RecBytesWritten = 0;
    RecSkipBytes = 0;
    RecSkipDone = false;
    RecDataInFile = 0;
    RecFull = false;
    RecInputLevel = 0;
    InputLevelMeterOn = false;
    AudioInputGain = 1.0;
    Services() = AudioRecorderServices{};
}

}  // namespace mvr
