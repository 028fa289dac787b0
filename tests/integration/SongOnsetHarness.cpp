/*
 * Builds a two-channel song in the model, plays it offline through an event player of its own and
 * works out how many milliseconds each note starts from its time. The notes are a pure function of
 * the song's shape, so building, playing and measuring all recompute the same list instead of
 * passing it along. Measuring plays the song twice, with and without the melody, and compares the
 * two renders sample by sample. Playing moves a stepped clock forward and then pulls the streams
 * up to that time, and it borrows the global render services while it runs. Errors travel as text
 * in a problem string, and the samples come back empty when it is set.
 */
#include "SongOnsetHarness.h"

#include <algorithm>
#include <cmath>

#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "output/RenderModule.h"
#include "output/AudioLibraryCalls.h"
#include "output/midiapi.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/SoundFontBuilder.h"
#include "platform/audio/SynthTiming.h"
#include "platform/eventplayer/EventPlayer.h"
#include "platform/eventplayer/SteppedPlayerTime.h"
#include "platform/eventplayer/SynthSink.h"

namespace mvr::test {

namespace {

constexpr std::uint32_t kRate = 44100;
// At 44100 Hz one step is 220.5 frames, so the pulls alternate between 220 and 221 frames.
constexpr std::int64_t kStepUs = 5000;   // how far the time moves between pulls
// Four steps of the time, so an event can be stamped and queued before the pull that reaches its
// frame.
constexpr std::int64_t kLeadUs = 20000;  // how far ahead the player hands events over
constexpr double kTailSeconds = 0.5;
constexpr std::int32_t kSlots[2] = {0, 1};
// Onsets of one note lie closer together than this; notes lie farther apart.
constexpr std::size_t kSameNoteFrames = 882;

// Gives the beat where the long notes end, because SongNotes also lets them run one beat past the
// last melody note. For the default shape that is 6.54 + 0.25 + 1 = 7.79.
double SongEndBeat(const SongShape& shape) {
    double end = 0.0;
    for (const SongNote& n : SongNotes(shape))
        if (n.melody) end = std::max(end, n.beat + n.length);
    return end + 1.0;
}

// The result stays fractional so that the error is not rounded: beat 0.5 at 120 bpm is 0.25 s, or
// frame 11025.
double FrameOfBeat(const SongShape& shape, double beat) { return beat * 60.0 / shape.bpm * kRate; }

// The event player's calls that rendering makes, on a player of our own.
class OwnPlayer final : public RenderPlayerCalls {
public:
    // Keeps only a reference, so the player must outlive this object.
    explicit OwnPlayer(corvane::EventPlayer& p) : p_(p) {}
    std::int16_t Init_Buffers(std::int32_t a, std::int32_t b) override { return p_.Init_Buffers(a, b); }
    bool AddEvents(std::int32_t n, const RenderEvent* r, std::int32_t last) override {
        return p_.AddEvents(n, r, last);
    }
    bool Channel_UpdateModded(std::int32_t n, const RenderEvent* r, std::int32_t last) override {
        return p_.Channel_UpdateModded(n, r, last);
    }
    void Player_Stop() override { p_.Player_Stop(); }
    std::int16_t Player_IsPaused() override { return p_.Player_IsPaused(); }

private:
    corvane::EventPlayer& p_;
};

// The first frame from `from` whose sample differs between a and b (both stereo),
// or -1; with b empty, the first frame that is not silent.
std::int64_t FirstDifference(const std::vector<float>& a, const std::vector<float>* b, std::size_t from) {
    // Frames are counted from a alone, so b must hold at least as many.
    const std::size_t frames = a.size() / 2;
    for (std::size_t f = from; f < frames; ++f) {
        const float l = b ? (*b)[f * 2] : 0.0f, r = b ? (*b)[f * 2 + 1] : 0.0f;
        if (a[f * 2] != l || a[f * 2 + 1] != r) return static_cast<std::int64_t>(f);
    }
    return -1;
}

}  // namespace

// --- The song --------------------------------------------------------------------------------

std::vector<SongNote> SongNotes(const SongShape& shape) {
    std::vector<SongNote> notes;
    double lastMelodyEnd = 0.0;
    for (std::int32_t o = 0; o < 2; ++o)
        for (std::int32_t k = 0; k < shape.melodyNotesPerChannel; ++k) {
            // Start times that fall on every part of the synthesizer's block grid.
            const double beat = 1.0 + o * 0.29 + k * shape.melodyStep + (k % 7) * 0.0031;
            // The two melodies stay an octave apart, 72 to 83 and 60 to 71, and above the long
            // notes 48 and 43.
            const auto note = static_cast<std::uint8_t>((o == 0 ? 72 : 60) + k % 12);
            notes.push_back({o, beat, note, shape.melodyLength, true});
            lastMelodyEnd = std::max(lastMelodyEnd, beat + shape.melodyLength);
        }
    // Taken over both channels, so the two long notes end on the same beat and sound under every
    // melody note.
    const double end = lastMelodyEnd + 1.0;
    notes.push_back({0, 0.5, 48, end - 0.5, false});
    notes.push_back({1, 0.37, 43, end - 0.37, false});
    // The long notes were appended last but start first. FindOutputOnsets pairs onsets with notes
    // by position, so each output's notes must be in time order.
    std::stable_sort(notes.begin(), notes.end(), [](const SongNote& a, const SongNote& b) {
        return a.output != b.output ? a.output < b.output : a.beat < b.beat;
    });
    return notes;
}

void BuildSong(const SongShape& shape, bool withMelody) {
    ResetGlobalChannels();
    for (std::int32_t slot : kSlots) {
        AddChannel(100 + slot, false, slot, true, "Song " + std::to_string(slot));
        ChannelRecord& r = ChannelTable[static_cast<std::size_t>(slot)];
        r.OutputIndex = static_cast<std::uint8_t>(slot);
        r.Patch = 0;
        RequireChannelClass(slot).AddNewEvent(EventType_PatchChange, 0.0, EventData{std::int32_t{0}});
    }
    for (const SongNote& n : SongNotes(shape)) {
        // The long notes keep the length worked out from the full melody, so the two versions of
        // the song differ in nothing but the melody notes.
        if (n.melody && !withMelody) continue;
        NoteData d;
        d.Note = n.note;
        d.Velocity = 110;
        d.Length = n.length;
        RequireChannelClass(kSlots[n.output]).AddNewEvent(EventType_Note, n.beat, &d);
    }
}

std::vector<std::vector<float>> PlaySongOffline(const SongShape& shape, std::string& problem) {
    OfflinePlay play;
    play.outputs = {0, 1};
    play.channelSlots = {kSlots[0], kSlots[1]};
    play.bpm = shape.bpm;
    // The length comes from the shape, not from what the model holds, so renders with and without
    // the melody have the same number of frames.
    play.seconds = SongEndBeat(shape) * 60.0 / shape.bpm + kTailSeconds;
    return PlayChannelsOffline(play, problem);
}

// Expects an empty problem on entry: text already there skips the playing and gives an empty
// result. The streams of all outputs are replaced, not just those asked for.
std::vector<std::vector<float>> PlayChannelsOffline(const OfflinePlay& play, std::string& problem) {
    if (!SynthRunning || DirectXOutputActive == 0) {
        problem = "the synthesizer is not the open output";
        return {};
    }
    // Fresh streams: a synthesizer's voices carry traces of what they played
    // before, and two plays are compared sample for sample. An offline stream
    // stamps events by the frames it has rendered, so both start at frame 0.
    for (audio::Handle s : SynthStreams) AudioLib::StreamFree(s);
    CreateSynthStreams(true);
    std::vector<audio::Handle> streams;
    // Looked up only after the streams were made anew, since the earlier handles have been freed.
    for (std::int32_t o : play.outputs) streams.push_back(GetSynthStream(o));
    if (play.afterStreams) play.afterStreams();
    const std::int64_t base = 0;

    SetupPlayerOutput();
    SteppedPlayerTime time(1'000'000'000);
    const std::int64_t t0 = time.NowUs();
    // Maps player time to stream frames, with t0 as frame 0: 5000 us later is frame 220, the
    // fraction being cut off.
    corvane::SynthSink sink([t0, base](std::int64_t us) { return base + (us - t0) * kRate / 1'000'000; }, kLeadUs);
    corvane::EventPlayer player(time);
    player.SetSynthSink(&sink);
    player.Init_SetOutput(corvane::kOutputModeSynth, PlayerOutputHandles);
    player.Init_BassStreamData(PlayerStreamTable);
    OwnPlayer calls(player);
    // Rendering reaches the player through these global services, so they are swapped before
    // RenderAllChannels and put back at the end.
    RenderPlayerCalls* const playerBefore = RenderModuleServices().Player;
    auto processBefore = std::move(RenderModuleServices().ProcessEvents);
    RenderModuleServices().Player = &calls;
    RenderModuleServices().ProcessEvents = [] {};

    std::vector<std::vector<float>> out(play.outputs.size());
    const bool stopped = StopPlayerAndWait();
    const bool rendered = RenderAllChannels(false, -1);
    if (!stopped || !rendered) {
        problem = !stopped ? "the player did not stop" : "the player refused the lists";
    } else {
        player.Player_SetPos(0.0);
        for (std::int32_t slot : play.channelSlots) {
            // Intensity is a percentage: 100 becomes a factor of 1.0.
            player.Channel_SetVolFactor(
                slot, static_cast<float>(ChannelTable[static_cast<std::size_t>(slot)].Intensity) / 100.0f);
            player.Channel_SetMute(slot, 0);
        }
        player.Player_SetRecChannelI(-1);
        // The clock gets t0 in milliseconds, the same instant from which the sink counts its
        // frames. With different origins every onset would be shifted.
        player.clock_SetPars(1.0f, play.bpm, static_cast<double>(t0) / 1000.0, 0, 0.0);
        if (player.clock_CheckValid(0.0) != 0) problem = "the player refused the clock";
    }
    if (problem.empty()) {
        player.Player_Start();
        const auto frames = static_cast<std::int64_t>(std::ceil(play.seconds * kRate));
        for (auto& s : out) s.reserve(static_cast<std::size_t>(frames) * 2);
        std::vector<float> chunk;
        std::int64_t done = 0;
        // The first pass has t equal to t0: it lets the player act at the start time but pulls
        // nothing, as the target is still frame 0.
        for (std::int64_t t = t0; done < frames; t += kStepUs) {
            // The time must move before the streams are pulled, so that the player can queue its
            // events ahead of the frames they belong to.
            if (!time.AdvanceTo(t)) {
                problem = "the player thread stalled";
                break;
            }
            if (play.onStep) play.onStep(static_cast<double>(t - t0) / 1e6 * play.bpm / 60.0);
            // Computed from the whole elapsed time, so rounding never adds up: the targets run
            // 220, 441, 661, 882. The last one is capped at the wanted length.
            const std::int64_t target = std::min(frames, (t - t0) * kRate / 1'000'000);
            if (target <= done) continue;
            const auto n = static_cast<std::uint32_t>(target - done);
            chunk.resize(static_cast<std::size_t>(n) * 2);
            for (std::size_t o = 0; o < streams.size(); ++o) {
                // The loop goes on after a short read, but the problem it sets makes the result
                // empty.
                if (audio::GetDataFloat(streams[o], chunk.data(), n) != n) problem = "a stream gave fewer frames";
                out[o].insert(out[o].end(), chunk.begin(), chunk.end());
            }
            done = target;
        }
        player.Player_Stop();
    }
    // Every path after the swap passes here, failures included. The services would otherwise keep
    // a pointer to calls, which dies with this function.
    RenderModuleServices().Player = playerBefore;
    RenderModuleServices().ProcessEvents = std::move(processBefore);
    if (!problem.empty()) return {};
    return out;
}

OnsetReport MeasureSongOnsets(const SongShape& shape) {
    OnsetReport report;
    const std::vector<SongNote> notes = SongNotes(shape);
    report.expected = static_cast<std::int32_t>(notes.size());

    // The melody version is played first and the model is then rebuilt without it; each play must
    // follow its own build.
    BuildSong(shape, true);
    const auto full = PlaySongOffline(shape, report.problem);
    if (!report.problem.empty()) return report;
    BuildSong(shape, false);
    const auto held = PlaySongOffline(shape, report.problem);
    if (!report.problem.empty()) return report;
    for (std::int32_t o = 0; o < 2; ++o)
        FindOutputOnsets(shape, o, full[static_cast<std::size_t>(o)], held[static_cast<std::size_t>(o)], report);
    return report;
}

void FindOutputOnsets(const SongShape& shape, std::int32_t o, const std::vector<float>& a, const std::vector<float>& b,
                      OnsetReport& report) {
    const std::vector<SongNote> notes = SongNotes(shape);
    report.expected = static_cast<std::int32_t>(notes.size());
    // Turns the running mean back into a sum so that a second output adds to the first: a mean of
    // 0.2 ms over 9 notes gives 1.8.
    double sum = report.meanErrorMs * report.found;
    auto record = [&](const SongNote& n, std::int64_t frame) {
        // Positive means late. One millisecond is 44.1 frames.
        const double error = (static_cast<double>(frame) - FrameOfBeat(shape, n.beat)) * 1000.0 / kRate;
        report.errorsMs.push_back(error);
        report.maxAbsErrorMs = std::max(report.maxAbsErrorMs, std::fabs(error));
        sum += error;
        ++report.found;
    };
    {
        // The long note: the first sound of the song without the melody (and of
        // the song with it, which is the same up to the first melody note).
        const std::int64_t first = FirstDifference(b, nullptr, 0);
        const std::int64_t firstFull = FirstDifference(a, nullptr, 0);
        // Melody notes: where the two renders part.
        std::vector<std::int64_t> onsets;
        std::int64_t lastDiff = -1;
        for (std::int64_t f = FirstDifference(a, &b, 0); f >= 0;
             f = FirstDifference(a, &b, static_cast<std::size_t>(f) + 1)) {
            // The gap is measured from the last differing frame, not from the onset, so a long
            // note still counts once. Differences at frames 100 to 5000 and again from 20000 give
            // the onsets 100 and 20000.
            if (lastDiff < 0 || static_cast<std::size_t>(f - lastDiff) > kSameNoteFrames) onsets.push_back(f);
            lastDiff = f;
        }
        std::size_t next = 0;
        for (const SongNote& n : notes) {
            if (n.output != o) continue;
            if (!n.melody) {
                // Both renders must begin on the same frame; otherwise the melody version did not
                // start with the long note alone.
                if (first < 0 || first != firstFull)
                    report.problem = "output " + std::to_string(o) + ": no long note";
                else
                    record(n, first);
            } else if (next < onsets.size()) {
                // The n-th onset goes to the n-th melody note, so one missing or extra onset would
                // shift the pairs after it. That is why a mismatch in number is reported as a
                // problem.
                record(n, onsets[next++]);
            } else {
                report.problem = "output " + std::to_string(o) + ": fewer melody onsets than notes";
            }
        }
        if (next < onsets.size()) report.problem = "output " + std::to_string(o) + ": more melody onsets than notes";
    }
    // With nothing found the mean is left as it was, which avoids dividing by zero.
    if (report.found > 0) report.meanErrorMs = sum / report.found;
}

std::string SineFontBytes() { return SineFont("sine", 100); }

}  // namespace mvr::test
