// The Music Creator song played with a project, against plain channels doing the
// same work, each pair measured in the same run. The song: 200 bars of C, Am, F
// and G, one event per bar in each of four lanes (drums, bass, distorted guitar,
// clean guitar: 800 events), a bass lead-in every fourth bar, played from the
// patterns the program ships (copied into a temporary program folder). The
// reference: a plain MIDI channel holding as many notes as the song's render
// produced (the render's own notes).
//
// mc_prepare_ratio: MC_PreparePlayback over rendering the reference channel
//   (RenderChannel). Goal: 2 or less.
// mc_render_song_ratio: MC_RenderSong over the same reference render. Goal: 3
//   or less.
// mc_play_tick_ratio: the whole song stepped by MC_PlayTick at 1 ms passes
//   (120 beats per minute) into a note bridge that discards the notes, over four
//   channel players stepping the same notes (one channel per lane) at the same
//   passes, with the output bridge taking no notes as while the event player
//   plays. Goal: 2 or less.
//
// Prints the median of several runs of each, and their ratios.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "base/AppPaths_Class.h"
#include "input/QChordClass.h"
#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "model/OutputChannels.h"
#include "model/PatchLists.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/engine/MCEngineServices.h"
#include "musiccreator/engine/MCStyles.h"
#include "musiccreator/engine/MCTimeline.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "musiccreator/engine/PatternFiles.h"
#include "output/CHannelPlayerClass.h"
#include "output/GCM_Midi.h"
#include "output/PartPlayers.h"
#include "output/RenderModule.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"
#include "support/Timing.h"

using namespace mvr;
using namespace mvr::bench;
namespace sfs = std::filesystem;

namespace {

constexpr int kBars = 200;
constexpr int kRuns = 9;
constexpr int kTickRuns = 3;
constexpr double kPassBeats = 0.002;  // 1 ms at 120 beats per minute
constexpr double kSongEnd = 4.0 * kBars + 1.0;

// The lanes: style, channel ID and slot, output.
struct Lane {
    std::uint8_t Style;
    std::int32_t ChannelID;
    std::int32_t Slot;
    std::uint8_t Output;
};
constexpr Lane kLanes[] = {
    {MCStyle_Drums, 501, 0, 9},
    {MCStyle_Bass, 502, 1, 1},
    {MCStyle_GuitarDist, 503, 2, 2},
    {MCStyle_GuitarClean, 504, 3, 3},
};
constexpr std::int32_t kReferenceSlot = 10;  // the plain channel of the render reference
constexpr std::int32_t kFirstTickSlot = 20;  // the four plain channels of the tick reference

// A temporary program folder with the shipped patterns, removed at the end.
class ProgramFolder {
public:
    ProgramFolder() {
        root_ = sfs::temp_directory_path() / ("melvora-bench-mc-" + std::to_string(::getpid()));
        sfs::remove_all(root_);
        sfs::create_directories(root_ / "prog");
        sfs::copy(sfs::path(MELVORA_OUTPUT_DIR) / "patterns", root_ / "prog" / "patterns", sfs::copy_options::recursive);
        fs::SetProgramFolder((root_ / "prog").string());
        const std::string cfg = (root_ / "prog" / "paths.cfg").string();
        fs::ReplaceFileAtomically(cfg, "[Folders]\npatterns = {AppEXE}\\patterns\n");
        AppPaths().Clear();
        if (!AppPaths().LoadPaths(cfg, true)) std::fprintf(stderr, "the paths file was not read\n");
    }
    ~ProgramFolder() {
        std::error_code ec;
        sfs::remove_all(root_, ec);
    }
    std::vector<std::string> Names(const char* folder, const std::string& ext) const {
        std::vector<std::string> names;
        for (const fs::FolderEntry& e : fs::ListFolder((root_ / "prog" / "patterns" / folder).string())) {
            if (e.isFolder || e.name.size() < ext.size() || e.name.compare(e.name.size() - ext.size(), ext.size(), ext) != 0)
                continue;
            names.push_back(e.name.substr(0, e.name.size() - ext.size()));
        }
        return names;
    }

private:
    sfs::path root_;
};

class DiscardNotes final : public MCNoteBridge {
public:
    void ChannelNoteOn(std::int32_t, std::int32_t, std::int32_t, bool) override { ++NoteOns; }
    void ChannelNoteOff(std::int32_t, std::int32_t, std::int32_t, bool) override {}
    void OutNoteOn(std::int32_t, std::int32_t, std::int32_t, bool) override { ++NoteOns; }
    void OutNoteOff(std::int32_t, std::int32_t, std::int32_t, bool) override {}
    std::size_t NoteOns = 0;  // of the last run
};

void UseChannel(std::int32_t ChannelID, std::int32_t Slot, std::uint8_t Output, bool MC) {
    if (AddChannel(ChannelID, false, Slot, true, "") != Slot) std::fprintf(stderr, "no channel in slot %d\n", Slot);
    ChannelRecord& r = ChannelTable[static_cast<std::size_t>(Slot)];
    r.OutputIndex = Output;
    r.Intensity = 100;
    r.IsMCChannel = MC ? -1 : 0;
}

// The clean guitar's arpeggio over a chord's guitar voicing, up and down in eighths.
MCBlockField CleanBlock(const std::array<std::uint8_t, 5>& notes) {
    QChordData q;
    q.Count = 5;
    for (std::size_t i = 0; i < notes.size(); ++i) q.Notes[i] = notes[i];
    q.Octave = 1;
    q.Guitar = -1;
    q.ChordType = 255;
    q.StepTime = -1001;
    q.StepCount = 8;
    q.Steps = {1, 2, 3, 4, 5, 4, 3, 2, 0, 0};
    q.Repeat = 1;
    q.Volume = 100;
    q.Length = 4.0;
    MCBlockField b{};
    MCCtrlBlock w(b);
    w.SetInitialised(255);
    w.SetChord(q);
    w.SetPickPattern("1 2 3 4 5 4 3 2");
    return b;
}

void BuildSong(const ProgramFolder& folder) {
    const std::vector<std::string> drums = folder.Names(kDrumPatternFolder, "");
    const std::vector<std::string> riffs = folder.Names(kRiffFolder, ".txt");
    const std::vector<std::string> fills = folder.Names(kBassFolder, ".txt");
    const std::vector<std::string> leadIns = folder.Names(kBassFolder, ".pre");
    if (drums.empty() || riffs.empty() || fills.empty() || leadIns.empty())
        std::fprintf(stderr, "the shipped patterns are missing\n");

    MusicCreatorSong& song = MCSong;
    ResetMusicCreatorSong();
    song.Events.clear();
    song.Channels.clear();
    for (std::size_t l = 0; l < std::size(kLanes); ++l) {
        UseChannel(kLanes[l].ChannelID, kLanes[l].Slot, kLanes[l].Output, true);
        MCChannelData c;
        c.Used = -1;
        c.TrackID = static_cast<std::int16_t>(l + 1);
        c.ChannelID = kLanes[l].ChannelID;
        c.Style = kLanes[l].Style;
        song.Channels.push_back(c);
    }
    // C, Am, F, G: roots and the clean guitar's voicings.
    const std::uint8_t roots[] = {0, 9, 5, 7};
    const std::array<std::uint8_t, 5> voicings[] = {
        {48, 52, 55, 60, 64}, {45, 52, 57, 60, 64}, {41, 48, 53, 57, 60}, {43, 47, 50, 55, 59}};
    for (int bar = 0; bar < kBars; ++bar) {
        const auto k = static_cast<std::size_t>(bar);
        for (std::size_t l = 0; l < std::size(kLanes); ++l) {
            MCData e;
            e.Used = -1;
            e.TrackID = static_cast<std::int16_t>(l + 1);
            e.StartTime = 4.0f * static_cast<float>(bar);
            e.Length = 4.0f;
            e.ID = bar * 4 + static_cast<std::int32_t>(l);
            MCCtrlBlock w(e.CtrlData);
            switch (kLanes[l].Style) {
                case MCStyle_Drums:
                    w.SetPatternName(drums[k % drums.size()]);
                    w.SetPatternSet(-1);
                    w.SetOptionalValue(1, bar % 8 == 0 ? -1 : 0);
                    break;
                case MCStyle_Bass:
                    w.SetFillName(fills[k % fills.size()]);
                    w.SetFillSet(-1);
                    if (bar % 4 == 3) {
                        w.SetPreName(leadIns[(k / 4) % leadIns.size()]);
                        w.SetPreSet(-1);
                    }
                    w.SetKeyRoot(0);
                    break;
                case MCStyle_GuitarDist:
                    w.SetRiffName(riffs[k % riffs.size()]);
                    w.SetRiffSet(-1);
                    w.SetOctave(static_cast<std::uint8_t>(bar % 2));
                    break;
                default:
                    e.CtrlData = CleanBlock(voicings[k % 4]);
                    break;
            }
            w.SetChordNote(roots[k % 4]);
            song.Events.push_back(e);
        }
    }
}

// The notes of rendered lists: each note-on with the time to its note-off (a
// drum hit, which has none, a sixteenth).
struct Note {
    double Start;
    double Length;
    std::uint8_t Pitch;
    std::uint8_t Velocity;
};
std::vector<std::vector<Note>> NotesOf(const std::vector<Render_MidiEventColClass>& lists) {
    std::vector<std::vector<Note>> lanes;
    for (const Render_MidiEventColClass& list : lists) {
        std::vector<Note> notes;
        std::map<int, std::size_t> open;
        const std::vector<RenderEvent>& r = list.Records();
        for (std::size_t i = 1; i < r.size(); ++i) {  // after the header
            if (r[i].Note < 0 || r[i].Note > 127) continue;
            const auto it = open.find(r[i].Note);
            if (it != open.end()) {
                notes[it->second].Length = r[i].Time - notes[it->second].Start;
                open.erase(it);
            }
            if (r[i].Value > 0) {
                open[r[i].Note] = notes.size();
                notes.push_back({r[i].Time, 0.25, static_cast<std::uint8_t>(r[i].Note), static_cast<std::uint8_t>(r[i].Value)});
            }
        }
        lanes.push_back(std::move(notes));
    }
    return lanes;
}

void FillChannel(std::int32_t Slot, const std::vector<Note>& notes) {
    ChannelClass& cc = RequireChannelClass(Slot);
    for (const Note& n : notes) {
        NoteData d;
        d.Note = n.Pitch;
        d.Velocity = n.Velocity;
        d.Length = std::max(n.Length, 0.01);
        cc.AddNewEvent(EventType_Note, n.Start, &d);
    }
}

template <class F>
double TimeMedian(int runs, F&& f) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        f();
        ms.push_back(Ms(Clock::now() - t0));
    }
    return Median(ms);
}

void Print(const char* name, double a, const char* aName, double b, const char* bName) {
    std::printf("%s_%s: %.3f ms\n", name, aName, a);
    std::printf("%s_%s: %.3f ms\n", name, bName, b);
    std::printf("%s_ratio: %.2f x\n", name, b > 0 ? a / b : 0.0);
    std::fflush(stdout);
}

}  // namespace

int main() {
    InitOutputChannels();
    CreatePatchLists();
    ResetGCMMidi();
    Init_CymbalNotes();
    ResetGlobalChannels();
    PartPlayers().NewQChord = [] { return std::make_unique<QChordClass>(); };
    ProgramFolder folder;
    BuildSong(folder);

    MCTimeline timeline(MCSong);
    timeline.MC_PreparePlayback();
    const std::vector<Render_MidiEventColClass> rendered = timeline.MC_RenderSong();
    const std::vector<std::vector<Note>> lanes = NotesOf(rendered);
    std::vector<Note> all;
    for (const std::vector<Note>& l : lanes) all.insert(all.end(), l.begin(), l.end());
    const std::size_t total = all.size();
    std::printf("mc_song_events: %zu events\n", MCSong.Events.size());
    std::printf("mc_song_rendered_notes: %zu notes\n", total);
    if (lanes.size() != std::size(kLanes) || total == 0) {
        std::fprintf(stderr, "the song rendered %zu lists and %zu notes\n", lanes.size(), total);
        return 1;
    }

    // The render reference: one plain channel holding as many notes.
    UseChannel(900, kReferenceSlot, 5, false);
    FillChannel(kReferenceSlot, all);
    std::size_t sink = 0;
    const double reference = TimeMedian(kRuns, [&] { sink += RenderChannel(kReferenceSlot).Records().size(); });

    const double prepare = TimeMedian(kRuns, [&] { timeline.MC_PreparePlayback(); });
    Print("mc_prepare", prepare, "ms", reference, "reference_ms");
    const double render = TimeMedian(kRuns, [&] {
        for (const Render_MidiEventColClass& l : timeline.MC_RenderSong()) sink += l.Records().size();
    });
    Print("mc_render_song", render, "ms", reference, "reference_ms");

    // The tick: the song against channel players of the same notes, lane by lane.
    for (std::size_t l = 0; l < lanes.size(); ++l) {
        const std::int32_t slot = kFirstTickSlot + static_cast<std::int32_t>(l);
        UseChannel(910 + static_cast<std::int32_t>(l), slot, kLanes[l].Output, false);
        FillChannel(slot, lanes[l]);
    }
    DiscardNotes discard;
    MCNoteBridge* before = SetMCNoteBridge(&discard);
    std::vector<double> mcRuns, refRuns;
    for (int run = 0; run < kTickRuns; ++run) {
        timeline.MC_PreparePlayback();
        discard.NoteOns = 0;
        auto t0 = Clock::now();
        for (double t = 0.0; t < kSongEnd; t += kPassBeats) timeline.MC_PlayTick(t);
        mcRuns.push_back(Ms(Clock::now() - t0));
        timeline.MC_MuteAll();

        // The channel players' notes are counted but not sent, as while the event player plays.
        ThreadEngineRunning = true;
        std::vector<std::unique_ptr<CHannelPlayerClass>> players;
        for (std::size_t l = 0; l < lanes.size(); ++l) {
            auto p = std::make_unique<CHannelPlayerClass>();
            p->SetChannel(910 + static_cast<std::int32_t>(l), kFirstTickSlot + static_cast<std::int32_t>(l));
            p->InitChannel_MidiData();
            p->SetTimePos(0.0);
            players.push_back(std::move(p));
        }
        t0 = Clock::now();
        for (double t = 0.0; t < kSongEnd; t += kPassBeats)
            for (auto& p : players) p->PlayNextEvent(t);
        refRuns.push_back(Ms(Clock::now() - t0));
        for (auto& p : players) p->MuteChannel();
        ThreadEngineRunning = false;
        ClearHeldNoteCounts();
    }
    SetMCNoteBridge(before);
    std::printf("mc_play_tick_notes: %zu notes\n", discard.NoteOns);
    Print("mc_play_tick", Median(mcRuns), "ms", Median(refRuns), "reference_ms");
    if (sink == 0) std::fprintf(stderr, "the reference rendered nothing\n");
    AppPaths().Clear();
    return 0;
}
