// The Standard MIDI File import at scale: a generated format-1 file of 1,000,000
// channel events (16 tracks, one per MIDI channel, notes of every length with
// running status, volume and pan changes) read and built into an empty project,
// from the bytes in memory to the last channel made. Prints the median of
// several runs as "smf_import_1m_events_ms".

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "model/PatchLists.h"
#include "model/TempoChangeClass.h"
#include "project/MidiImport_Class.h"

namespace {

using Clock = std::chrono::steady_clock;
// Divides evenly by kTracks, giving 62,500 events per track; tempo changes are not counted in it.
constexpr int kEvents = 1000000;
// Must stay at 16 or below, since the track index is added to the status bytes 0xC0 and 0x90 as
// their channel nibble.
constexpr int kTracks = 16;
constexpr int kRuns = 5;

// Splits the value into 7-bit groups, lowest first, then writes them in reverse with the high bit
// set on all but the last byte: 7680 becomes 0xBC 0x00. Zero still gives one byte, and bits above
// the 28th are dropped.
void PutVar(std::vector<std::uint8_t>& out, std::uint32_t v) {
    std::uint8_t groups[4];
    int n = 0;
    do {
        groups[n++] = v & 0x7F;
        v >>= 7;
    } while (v != 0 && n < 4);
    while (n-- > 0) out.push_back(static_cast<std::uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
}

// The id must have at least four characters; the length goes out big-endian, whatever the
// machine's byte order.
void PutChunk(std::vector<std::uint8_t>& out, const char* id, const std::vector<std::uint8_t>& data) {
    out.insert(out.end(), id, id + 4);
    const auto n = static_cast<std::uint32_t>(data.size());
    out.insert(out.end(), {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                           static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
    out.insert(out.end(), data.begin(), data.end());
}

std::vector<std::uint8_t> GenerateFile() {
    // A fixed seed gives the same bytes in each run of the program, so timings can be compared.
    std::mt19937 rng(16);
    std::vector<std::uint8_t> file;
    PutChunk(file, "MThd", {0, 1, 0, kTracks + 1, 0x01, 0xE0});  // 480 ticks per quarter note
    // Starts at 0x07A120 = 500,000 microseconds per quarter note, which is 120 BPM.
    std::vector<std::uint8_t> tempo = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    for (int i = 0; i < 200; ++i) {
        PutVar(tempo, 480 * 16);
        // The random middle byte keeps each tempo between about 131 and 153 BPM.
        tempo.insert(tempo.end(), {0xFF, 0x51, 0x03, 0x06, static_cast<std::uint8_t>(rng() % 256), 0x00});
    }
    tempo.insert(tempo.end(), {0x00, 0xFF, 0x2F, 0x00});
    PutChunk(file, "MTrk", tempo);
    const int perTrack = kEvents / kTracks;
    for (int c = 0; c < kTracks; ++c) {
        std::vector<std::uint8_t> t;
        t.reserve(static_cast<std::size_t>(perTrack) * 4);
        t.insert(t.end(), {0x00, static_cast<std::uint8_t>(0xC0 + c), static_cast<std::uint8_t>(c * 7)});
        // The program change above is the first event, so the loop adds perTrack - 1 notes and
        // note ends.
        int events = 1;
        std::vector<int> sounding;
        while (events < perTrack) {
            PutVar(t, rng() % 120);
            // The first note carries the status; running status from there on.
            if (events == 1) t.push_back(static_cast<std::uint8_t>(0x90 + c));
            // Ends a note half the time, and always once seven sound, so the list stays short. It
            // is empty on the first pass, so the first event is a note start.
            if (!sounding.empty() && (rng() % 2 == 0 || sounding.size() > 6)) {
                const std::size_t k = rng() % sounding.size();
                t.insert(t.end(), {static_cast<std::uint8_t>(sounding[k]), 0});  // velocity 0 ends it
                sounding.erase(sounding.begin() + static_cast<long>(k));
            } else {
                const int key = 30 + static_cast<int>(rng() % 70);
                // Velocity starts at 1 because 0 would end the note.
                t.insert(t.end(), {static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(1 + rng() % 127)});
                sounding.push_back(key);
            }
            ++events;
        }
        t.insert(t.end(), {0x00, 0xFF, 0x2F, 0x00});
        PutChunk(file, "MTrk", t);
    }
    return file;
}

}  // namespace

int main() {
    using namespace mvr;
    const std::vector<std::uint8_t> file = GenerateFile();
    CreatePatchLists();
    std::vector<double> times;
    std::size_t events = 0;
    for (int run = 0; run < kRuns; ++run) {
        // Channels and tempo changes of the previous run must go first, or the channel count below
        // would be off.
        ResetGlobalChannels();
        TempoMap.Clear();
        MidiImport_Class importer;
        ProjectInfoRecord texts;
        // The import consumes its buffer, so each run gets a fresh copy, made before the clock
        // starts.
        std::vector<std::uint8_t> copy = file;
        const auto start = Clock::now();
        const bool ok = importer.ImportMidiData(std::move(copy), texts);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // The tempo track holds no channel events, so 17 tracks must give 16 channels.
        if (!ok || CountChannels() != kTracks) {
            std::fprintf(stderr, "import failed\n");
            return 1;
        }
        events = importer.Events().size();
    }
    std::sort(times.begin(), times.end());
    std::printf("smf_import_events: %zu events\n", events);
    std::printf("smf_import_1m_events_ms: %.1f ms\n", times[times.size() / 2]);
    return 0;
}
