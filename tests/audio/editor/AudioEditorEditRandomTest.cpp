// Random edit scripts on the clips of one audio channel: clicks, drags in time
// and across lanes, copies, pastes, crossfades and undo, checked after every
// step against a plain list of clips and a set of selected IDs kept by the
// rules of each gesture.

#include <map>
#include <random>
#include <set>

#include "ClipEditTestSupport.h"

namespace mvr::test {
namespace {

class ClipEditRandomTest : public ClipEditTest {
protected:
    // The part of a clip that the model predicts. It is compared exactly, doubles included, which
    // works because starts and shifts here are multiples of a quarter beat.
    struct Ref {
        double start;
        double lengthBeats;
        std::int16_t take;
        std::int32_t fileN;
        bool operator==(const Ref&) const = default;
    };
    using RefList = std::map<std::int32_t, Ref>;  // by event ID

    // Walks the channel's event chain until a negative index, skipping entries that fail to read
    // or are not audio clips. Keying by ID makes the chain's order irrelevant; 500 ms count as one
    // beat.
    RefList ListNow() const {
        RefList out;
        for (std::int32_t s = CC().FirstEventI; s >= 0; s = CC().Get_NextEventI(s)) {
            double start = 0;
            std::int32_t type = -1, id = 0;
            EventData data;
            if (CC().ReadEvent(s, start, type, id, data) < 0 || type != EventType_AudioClip) continue;
            const AudioClipData* c = std::get<const AudioClipData*>(data);
            out[id] = {start, c->LengthMS / 500.0, c->Take, c->FileN};
        }
        return out;
    }
    static std::string Show(const RefList& l) {
        std::string s;
        for (const auto& [id, r] : l)
            s += std::to_string(id) + ":" + std::to_string(r.start) + "/t" + std::to_string(r.take) + " ";
        return s;
    }
};

TEST_F(ClipEditRandomTest, RandomScriptsKeepTheClipsAndTheSelectionAsTheRulesSay) {
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The seed fixes the engine's numbers, but the distribution's algorithm and the evaluation
        // order of the arguments in the AddClip call below are left to the implementation, so a
        // failing seed may play a different script on another toolchain.
        std::mt19937 rng(seed);
        const auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        ClearClips();
        // The model starts each seed with no undo steps and an empty clipboard, so leftovers of
        // the previous seed have to go.
        UndoModule::ClearAllSteps();
        ResetClipboards();
        for (int i = 0; i < 6; ++i)
            AddClip(pick(0, 60) * 0.5, pick(1, 4), static_cast<std::int16_t>(pick(0, 3)), 10 + i);
        Reload();

        RefList ref = ListNow();
        std::set<std::int32_t> selection;
        std::vector<RefList> undoRefs;  // the list before each recorded step
        std::vector<Ref> clipboard;
        const std::int32_t P = ed->LanePitch();

        for (int step = 0; step < 120; ++step) {
            // 0 to 5 is a mouse gesture, 6 copy, 7 paste, 8 crossfade, 9 undo.
            const int op = pick(0, 9);
            std::string what;
            // Puts each clip in with a chance of one in three. This changes only the model; Select
            // has to pass it on to the editor.
            const auto randomSelection = [&] {
                selection.clear();
                for (const auto& [other, r] : ref)
                    if (pick(0, 2) == 0) selection.insert(other);
            };
            // Half the time these operations keep the selection that the previous step left, so
            // that one is exercised too.
            if (op >= 6 && op <= 8 && pick(0, 1) == 0) randomSelection();
            if (op <= 5 && !ref.empty()) {
                // A gesture on a random clip with a random selection.
                std::vector<std::int32_t> shown;
                // A clip without a view cannot be pressed.
                for (const auto& [other, r] : ref)
                    if (ViewOf(other) >= 0) shown.push_back(other);
                if (shown.empty()) continue;
                const std::int32_t id = shown[static_cast<std::size_t>(pick(0, static_cast<int>(shown.size()) - 1))];
                randomSelection();
                Select(std::vector<std::int32_t>(selection.begin(), selection.end()));
                const WavViewLogic& v = ed->WavView(ViewOf(id));
                // Read before the drag, because a change of take moves the view and the expected
                // lane is relative to where the press happened.
                const std::int32_t top = v.Top;
                const double x0 = pick(0, std::max(v.Width - 1, 0)), y0 = pick(0, ed->LaneHeight - 1);
                const int lanes = pick(0, 3) == 0 ? pick(-3, 3) : 0;
                const double dx = lanes != 0 ? pick(-30, 30) : pick(-60, 60);
                const double dy = lanes != 0 ? lanes * P : pick(-20, 20);
                what = "drag " + std::to_string(id) + " by " + std::to_string(dx) + "," + std::to_string(dy);
                Drag(id, x0, y0, {{x0 + dx, y0 + dy}});

                // Pressing a selected clip drags the whole selection; pressing another drags that
                // clip alone.
                const std::set<std::int32_t> moved = selection.count(id) ? selection : std::set<std::int32_t>{id};
                const double adx = std::abs(std::round(dx)), ady = std::abs(std::round(dy));
                if (adx <= 20 && ady <= 20) {
                    selection = {id};  // a click
                } else {
                    // Any drag records a step, even one whose shift ends up as zero.
                    undoRefs.push_back(ref);
                    if (ady > adx) {
                        // The range of the shift: with takes 2, 3 and 5 moved and 6 the highest in
                        // use, it is -2 to 6 + 1 - 2 = 5. With 0 and 15 selected and 19 in use, 19
                        // + 1 + 15 exceeds 20, so the limit is 20 - 15 = 5.
                        std::int32_t lo = 20, hi = 0, M = 0;
                        for (const auto& [other, r] : ref) M = std::max<std::int32_t>(M, r.take);
                        for (std::int32_t m : moved) {
                            lo = std::min<std::int32_t>(lo, ref[m].take);
                            hi = std::max<std::int32_t>(hi, ref[m].take);
                        }
                        // An unselected clip alone, or the selection with its take span.
                        const std::int32_t max = selection.count(id) && M + 1 + hi - lo > 20 ? 20 - hi : M + 1 - lo;
                        // The lane under the pointer (a division that truncates), relative to the view's.
                        const std::int32_t lane = static_cast<std::int32_t>(top + y0 + dy) / P - top / P;
                        // Drag sends a single move, so a lane outside the range leaves the shift
                        // at its initial 0 instead of stopping at the limit: a clip on take 1
                        // dragged two lanes up stays on take 1.
                        const std::int32_t k = lane >= -lo && lane <= max ? lane : 0;
                        for (std::int32_t m : moved)
                            ref[m].take = static_cast<std::int16_t>(std::clamp(ref[m].take + k, 0, 20));
                    } else {
                        // Rounds down, also to the left: at 14 pixels a beat, -21 pixels give -2
                        // beats. The loop then raises the shift until the earliest clip lands on
                        // 0: starts 1 and 4 with -3 become 0 and 3, in whichever order they are
                        // visited.
                        double s = std::floor(std::round(dx) / ed->PixelsPerBeat);
                        for (std::int32_t m : moved)
                            if (s + ref[m].start < 0) s = -ref[m].start;
                        for (std::int32_t m : moved) ref[m].start += s;
                    }
                    selection = moved;
                }
            } else if (op == 6) {
                what = "copy";
                Select(std::vector<std::int32_t>(selection.begin(), selection.end()));
                ed->Copy_SelectedEvents_To_Clipboard();
                // Copying with nothing selected keeps the earlier clipboard.
                if (!selection.empty()) {
                    clipboard.clear();
                    for (std::int32_t m : selection) clipboard.push_back(ref[m]);
                }
            } else if (op == 7) {
                const double at = pick(-8, 80) * 0.25;
                what = "paste at " + std::to_string(at);
                Select(std::vector<std::int32_t>(selection.begin(), selection.end()));
                ed->Paste_Events_From_Clipboard(at);
                Place();
                if (!clipboard.empty()) {
                    // The earliest copied clip lands on the paste position and the others keep
                    // their distance: starts 3 and 5 pasted at 2 give 2 and 4, pasted at -1 they
                    // give 0 and 2.
                    double base = clipboard.front().start;
                    for (const Ref& c : clipboard) base = std::min(base, c.start);
                    const RefList now = ListNow();
                    selection.clear();
                    std::vector<Ref> added;
                    // The program chooses the new IDs, so pasted clips are recognised as those the
                    // model lacks. They enter ref as found; the comparison with want is what
                    // checks them. Nothing goes onto undoRefs, as a paste records no step here.
                    for (const auto& [nid, r] : now)
                        if (!ref.count(nid)) {
                            selection.insert(nid);
                            added.push_back(r);
                            ref[nid] = r;
                        }
                    std::vector<Ref> want;
                    for (const Ref& c : clipboard)
                        want.push_back({c.start + std::max(at, 0.0) - base, c.lengthBeats, c.take, c.fileN});
                    const auto order = [](const Ref& a, const Ref& b) {
                        return std::tie(a.fileN, a.start) < std::tie(b.fileN, b.start);
                    };
                    std::sort(added.begin(), added.end(), order);
                    std::sort(want.begin(), want.end(), order);
                    ASSERT_EQ(added, want) << what;
                }
            } else if (op == 8) {
                what = "crossfade";
                Select(std::vector<std::int32_t>(selection.begin(), selection.end()));
                // A pair needs b to start strictly inside a and end no earlier than a. With a from
                // 0 to 4, b from 2 to 4 counts; 1 to 3 and 4 to 6 do not. Takes play no part.
                bool pair = false;
                for (std::int32_t a : selection)
                    for (std::int32_t b : selection) {
                        const Ref &A = ref[a], &B = ref[b];
                        const double EA = A.start + A.lengthBeats, EB = B.start + B.lengthBeats;
                        if (a != b && B.start > A.start && B.start < EA && EB >= EA) pair = true;
                    }
                const std::int32_t steps = Steps();
                ed->CrossfadeSelected();
                Place();
                ASSERT_EQ(Steps(), steps + (pair ? 1 : 0)) << what;
                // The list is pushed unchanged, since a crossfade must leave start, length, take
                // and file alone.
                if (pair) undoRefs.push_back(ref);
            } else {
                what = "undo";
                UndoModule::Undo();
                Place();
                // Undo brings back the whole list from before the step, so clips pasted since then
                // vanish as well. With no step left the list stays as it is.
                if (!undoRefs.empty()) {
                    ref = undoRefs.back();
                    undoRefs.pop_back();
                }
                // Clips that survive the undo stay selected.
                std::set<std::int32_t> kept;
                for (std::int32_t m : selection)
                    if (ref.count(m)) kept.insert(m);
                selection = kept;
            }
            ASSERT_EQ(ListNow(), ref) << "step " << step << " " << what << "\nwant " << Show(ref) << "\ngot  "
                                      << Show(ListNow());
            const std::vector<std::int32_t> sel = Selected();
            ASSERT_EQ(std::set<std::int32_t>(sel.begin(), sel.end()), selection) << "step " << step << " " << what;
            ASSERT_EQ(Steps(), static_cast<std::int32_t>(undoRefs.size())) << "step " << step << " " << what;
        }
    }
}

}  // namespace
}  // namespace mvr::test
