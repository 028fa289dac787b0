#include "output/MidiCapture.h"

#include <cmath>

namespace mvr {

bool MidiCaptureMode = false;
double MidiCaptureTime = 0.0;
std::array<std::vector<std::uint8_t>, kMidiCaptureChannels> MidiCaptureBuffers;
std::array<std::int32_t, kMidiCaptureChannels> MidiCaptureLength{};
std::array<double, kMidiCaptureChannels> MidiCaptureLastTime{};

namespace {

constexpr std::int32_t kLargestQuantity = 0x0FFFFFFF;
constexpr std::int32_t kSpareAfterMessage = 20;
constexpr std::int32_t kGrowBy = 100;

std::size_t BufferOf(std::int32_t output) { return static_cast<std::size_t>(output & (kMidiCaptureChannels - 1)); }

// All buffers to the upper bound `bound`, keeping their bytes.
void ResizeAll(std::int32_t bound) {
    for (auto& b : MidiCaptureBuffers) b.resize(static_cast<std::size_t>(bound) + 1, 0);
}

// Room for `count` more bytes on a channel. The growth rule after each message
// keeps 20 positions free, which no message needs more of; this only matters for
// buffers that were never sized.
void EnsureRoom(std::size_t c, std::int32_t count) {
    const std::int32_t needed = MidiCaptureLength[c] + count;
    if (needed > MidiCaptureUpperBound() + 1) ResizeAll(MidiCaptureLength[c] + kGrowBy);
}

void Put(std::size_t c, std::uint8_t byte) {
    MidiCaptureBuffers[c][static_cast<std::size_t>(MidiCaptureLength[c])] = byte;
    ++MidiCaptureLength[c];
}

}  // namespace

std::int32_t MidiCaptureUpperBound() { return static_cast<std::int32_t>(MidiCaptureBuffers[0].size()) - 1; }

void StartMidiCapture() {
    MidiCaptureMode = true;
    MidiCaptureLength.fill(0);
    MidiCaptureLastTime.fill(0.0);
    for (auto& b : MidiCaptureBuffers) b.assign(static_cast<std::size_t>(kMidiCaptureStartBound) + 1, 0);
    MidiCaptureTime = 0.0;
}

void EndMidiCapture() { MidiCaptureMode = false; }

void WriteDeltaTime(std::int32_t Ticks, std::int32_t Output) {
    const std::size_t c = BufferOf(Output);
    std::uint32_t value =
        static_cast<std::uint32_t>(Ticks < 0 ? 0 : (Ticks > kLargestQuantity ? kLargestQuantity : Ticks));
    // The groups of 7 bits go into the accumulator lowest first, each above the
    // first with its continuation bit; they then come out highest first.
    std::uint64_t acc = value & 0x7F;
    while ((value >>= 7) != 0) {
        acc <<= 8;
        acc |= (value & 0x7F) | 0x80;
    }
    EnsureRoom(c, 5);
    for (;;) {
        const auto byte = static_cast<std::uint8_t>(acc & 0xFF);
        Put(c, byte);
        if ((byte & 0x80) == 0) break;
        acc >>= 8;
    }
}

void CaptureMidiMessage(std::int32_t Output, std::initializer_list<std::uint8_t> Bytes) {
    const std::size_t c = BufferOf(Output);
    const double ticks = std::nearbyint((MidiCaptureTime - MidiCaptureLastTime[c]) * MidiTicksPerBeat);
    std::int32_t delta = 0;  // also for a time that is not a number
    if (ticks >= static_cast<double>(kLargestQuantity))
        delta = kLargestQuantity;
    else if (ticks > 0.0)
        delta = static_cast<std::int32_t>(ticks);
    WriteDeltaTime(delta, static_cast<std::int32_t>(c));
    MidiCaptureLastTime[c] = MidiCaptureTime;
    EnsureRoom(c, static_cast<std::int32_t>(Bytes.size()));
    for (std::uint8_t b : Bytes) Put(c, b);
    if (MidiCaptureLength[c] + kSpareAfterMessage > MidiCaptureUpperBound()) ResizeAll(MidiCaptureLength[c] + kGrowBy);
}

void ResetMidiCapture() {
    MidiCaptureMode = false;
    MidiCaptureTime = 0.0;
    for (auto& b : MidiCaptureBuffers) b.clear();
    MidiCaptureLength.fill(0);
    MidiCaptureLastTime.fill(0.0);
}

}  // namespace mvr
