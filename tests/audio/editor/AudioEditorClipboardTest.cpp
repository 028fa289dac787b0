// Copying and pasting clips through the program's clipboard, and crossfading
// overlapping selected clips, at 120 BPM (500 ms a beat).

#include <tuple>

#include "ClipEditTestSupport.h"
#include "project/LoadProject.h"
#include "project/SaveProject.h"

namespace mvr::test {
namespace {

class ClipboardTest : public ClipEditTest {
protected:
    struct Fades {
        std::int32_t in, out;
        bool operator==(const Fades&) const = default;
    };
    Fades FadesOf(std::int32_t id) const { return {ClipOf(id).FadeInEndMS, ClipOf(id).FadeOutStartMS}; }
};

// ---- Crossfade ---------------------------------------------------------------------------

TEST_F(ClipboardTest, ACrossfadeFadesOutTheEarlierClipFromTheLaterOnesStartAndFadesInTheLaterToTheEarliersEnd) {
    const std::int32_t a = AddClip(0, 8), b = AddClip(6, 6);
    Reload();
    Select({a, b});
    const std::int32_t steps = Steps();
    sent.clear();
    EXPECT_EQ(ed->CrossfadeSelected(), 0);
    EXPECT_EQ(FadesOf(a), (Fades{-1, 3000}));
    EXPECT_EQ(FadesOf(b), (Fades{1000, -1}));
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(NewestStep(), "crossfade");
    EXPECT_EQ(SentWith(Msg_SetEventProperties).size(), 2u);
    EXPECT_EQ(SentWith(Msg_EventPropertiesDone).size(), 1u);
    // The reload keeps the selection; undo brings the fades back.
    EXPECT_EQ(Selected(), (std::vector<std::int32_t>{a, b}));
    UndoModule::Undo();
    EXPECT_EQ(FadesOf(a), (Fades{-1, -1}));
    EXPECT_EQ(FadesOf(b), (Fades{-1, -1}));
}

TEST_F(ClipboardTest, OnlyAClipStartingInsideAnotherAndEndingAtOrAfterItsEndIsCrossfaded) {
    const struct {
        const char* what;
        double sa, la, sb, lb;
        std::int16_t takeB;
        Fades a, b;  // {-1, -1} both: not crossfaded
    } cases[] = {
        {"B inside A", 0, 8, 2, 4, 0, {-1, -1}, {-1, -1}},
        {"equal starts", 0, 8, 0, 10, 0, {-1, -1}, {-1, -1}},
        {"B starting at A's end", 0, 8, 8, 2, 0, {-1, -1}, {-1, -1}},
        {"B ending at A's end", 0, 8, 5, 3, 0, {-1, 2500}, {1500, -1}},
        {"on different takes", 0, 8, 6, 6, 3, {-1, 3000}, {1000, -1}},
        {"selected the other way round", 6, 6, 0, 8, 0, {1000, -1}, {-1, 3000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearClips();
        const std::int32_t a = AddClip(c.sa, c.la), b = AddClip(c.sb, c.lb, c.takeB);
        Reload();
        Select({a, b});
        const std::int32_t steps = Steps();
        sent.clear();
        ed->CrossfadeSelected();
        EXPECT_EQ(FadesOf(a), c.a);
        EXPECT_EQ(FadesOf(b), c.b);
        const bool crossfaded = !(c.a == Fades{-1, -1} && c.b == Fades{-1, -1});
        EXPECT_EQ(Steps(), steps + (crossfaded ? 1 : 0));
        EXPECT_EQ(sent.empty(), !crossfaded);
    }
}

// A clip overlapped by two later clips takes the fade-out of the last pair, and
// each pair starts from the fades the earlier pairs gave; one step for all.
TEST_F(ClipboardTest, ThreeOverlappingClipsAreOneStepAndTheLastPairWins) {
    const std::int32_t a = AddClip(0, 8), b = AddClip(4, 8), c = AddClip(6, 8);
    Reload();
    Select({a, b, c});
    const std::int32_t steps = Steps();
    ed->CrossfadeSelected();
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(FadesOf(a), (Fades{-1, 3000}));   // from C's start: (A, C) comes after (A, B)
    EXPECT_EQ(FadesOf(b), (Fades{1000, 1000}));  // in to A's end (2000), then out at C's start, which limits it
    EXPECT_EQ(FadesOf(c), (Fades{3000, -1}));   // to B's end at 12: (B, C) comes after (A, C)
}

TEST_F(ClipboardTest, TheLimitsKeepAFadeInBeforeTheFadeOut) {
    const struct {
        AudioClipData in;
        Fades afterLimitIn, afterLimitOut;
    } cases[] = {
        {{-1, 4000, 3500, 3000, 0, 1}, {3000, 3000}, {3500, 3500}},  // fade-in after the fade-out start
        {{-1, 4000, 2000, 3000, 0, 1}, {2000, 3000}, {2000, 3000}},  // in order: nothing
        {{-1, 4000, -1, 3000, 0, 1}, {-1, 3000}, {-1, 3000}},        // no fade-in
        {{-1, 4000, 1000, -1, 0, 1}, {1000, -1}, {1000, -1}},        // no fade-out
        {{-1, 4000, 1000, 500, 0, 1}, {500, 500}, {1000, 1000}},
    };
    for (const auto& c : cases) {
        AudioClipData limitedIn = c.in, limitedOut = c.in;
        AudioEditorModel::LimitFadeIn(limitedIn);
        AudioEditorModel::LimitFadeOut(limitedOut);
        EXPECT_EQ((Fades{limitedIn.FadeInEndMS, limitedIn.FadeOutStartMS}), c.afterLimitIn);
        EXPECT_EQ((Fades{limitedOut.FadeInEndMS, limitedOut.FadeOutStartMS}), c.afterLimitOut);
    }
    // In a crossfade: A's fade-in ending at 3500 comes back to its new fade-out
    // at 3000, B's fade-out at 500 moves up to its new fade-in end at 1000.
    const std::int32_t a = AddClip(0, 8, 0, 1, 3500, -1), b = AddClip(6, 6, 0, 2, -1, 500);
    Reload();
    Select({a, b});
    ed->CrossfadeSelected();
    EXPECT_EQ(FadesOf(a), (Fades{3000, 3000}));
    EXPECT_EQ(FadesOf(b), (Fades{1000, 1000}));
}

// ---- Copy and paste ------------------------------------------------------------------------

TEST_F(ClipboardTest, PastedClipsKeepTheirDistancesFromTheEarliestAndAreSelected) {
    const std::int32_t a = AddClip(4, 1, 0, 7, 100, 300), b = AddClip(6, 1, 2, 8);
    const std::vector<std::int32_t> kept = {a, b, AddClip(20, 1, 0, 9)};
    Reload();
    Select({a, b});
    ed->Copy_SelectedEvents_To_Clipboard();
    ASSERT_FALSE(Clipboards[0]->Clipboard_Is_Empty);
    EXPECT_EQ(Clipboards[0]->ClipboardType, 0);

    const struct {
        double at;
        double first;
    } cases[] = {{10, 10}, {-3, 0}, {4.5, 4.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        Reload();
        Select({a});
        const std::vector<Clip> before = Clips();
        const std::int32_t steps = Steps();
        sent.clear();
        ed->Paste_Events_From_Clipboard(c.at);
        Place();
        // Two clips more, on the same files and takes, with the same fades.
        std::vector<Clip> want = before;
        want.push_back({c.first, 0, 7});
        want.push_back({c.first + 2, 2, 8});
        std::vector<Clip> got = Clips();
        const auto byStart = [](const Clip& x, const Clip& y) {
            return std::tie(x.start, x.fileN) < std::tie(y.start, y.fileN);
        };
        std::sort(want.begin(), want.end(), byStart);
        std::sort(got.begin(), got.end(), byStart);
        EXPECT_EQ(got, want);
        EXPECT_EQ(Steps(), steps) << "a paste records no step";
        ASSERT_EQ(SentWith(Msg_AddEvent).size(), 2u);
        EXPECT_EQ(sent.back(), Describe(Msg_AddEventsDone, {channelID}));
        // Only the pasted clips are selected.
        std::vector<std::int32_t> pasted;
        for (std::int32_t s = CC().FirstEventI; s >= 0; s = CC().Get_NextEventI(s))
            if (std::find(kept.begin(), kept.end(), CC().GetEvent_ID(s)) == kept.end())
                pasted.push_back(CC().GetEvent_ID(s));
        ASSERT_EQ(pasted.size(), 2u);
        std::sort(pasted.begin(), pasted.end());
        EXPECT_EQ(Selected(), pasted);
        for (std::int32_t id : pasted)
            EXPECT_EQ(FadesOf(id), (ClipOf(id).FileN == 7 ? Fades{100, 300} : Fades{-1, -1}));
        for (std::int32_t id : pasted) CC().DeleteEvent(id, -1);
    }
}

TEST_F(ClipboardTest, CopyingNothingKeepsTheClipboard) {
    const std::int32_t a = AddClip(4, 1);
    Reload();
    Select({a});
    ed->Copy_SelectedEvents_To_Clipboard();
    const ClipboardClass* board = Clipboards[0].get();
    Select({});
    ed->Copy_SelectedEvents_To_Clipboard();
    EXPECT_EQ(Clipboards[0].get(), board);
    EXPECT_EQ(board->CC.GetTotalEvents(), 0);
}

// A clipboard the events editor filled holds no clips: nothing is added, the
// editor is redrawn. A clipboard of curve points is refused, as is an empty one.
TEST_F(ClipboardTest, OtherClipboardsAddNoClips) {
    AddClip(0, 1);
    Reload();
    const std::vector<Clip> before = Clips();

    Clipboards[0] = std::make_unique<ClipboardClass>();
    Clipboards[0]->Clipboard_Is_Empty = false;
    const NoteData note{60, 100, 1.0};
    Clipboards[0]->CC.AddNewEvent(EventType_Note, 2.0, &note, false);
    sent.clear();
    ed->Paste_Events_From_Clipboard(8);
    EXPECT_EQ(Clips(), before);
    EXPECT_EQ(sent, std::vector<std::string>{Describe(Msg_AddEventsDone, {channelID})});

    for (const bool curve : {true, false}) {
        Clipboards[0] = std::make_unique<ClipboardClass>();
        Clipboards[0]->Clipboard_Is_Empty = !curve;
        Clipboards[0]->ClipboardType = curve ? 1 : 0;
        if (curve) Clipboards[0]->PV_AddPoint(1.0, 64);
        sent.clear();
        ed->Paste_Events_From_Clipboard(8);
        EXPECT_EQ(Clips(), before);
        EXPECT_TRUE(sent.empty());
    }
}

// Clips name their files by numbers of the project they were copied in: after a
// new or a loaded project they are not pasted; a save, under a new ID too, keeps
// the project, and its clips paste.
TEST_F(ClipboardTest, ClipsCopiedInAnotherProjectAreNotPasted) {
    const auto copyOneClip = [this] {
        const std::int32_t id = AddClip(4, 1, 0, 5);
        Reload();
        Select({id});
        ed->Copy_SelectedEvents_To_Clipboard();
        ClearClips();
        Reload();
    };
    const auto pastes = [this] {
        sent.clear();
        ed->Paste_Events_From_Clipboard(0);
        const bool added = !Clips().empty();
        EXPECT_EQ(added, !sent.empty());
        ClearClips();
        Reload();
        return added;
    };
    ProjectID = 3;
    copyOneClip();
    ASSERT_TRUE(pastes());
    ASSERT_TRUE(SaveProject_To_File(dir / "first.mvr", true, false));
    ASSERT_NE(ProjectID, 3);
    EXPECT_TRUE(pastes()) << "saved under a new ID";
    ASSERT_TRUE(SaveProject_To_File(dir / "first.mvr", false, false));
    EXPECT_TRUE(pastes()) << "saved";

    NewProject();
    NewAudioChannel();
    EXPECT_FALSE(pastes()) << "a new project";
    copyOneClip();
    EXPECT_TRUE(pastes()) << "copied in the new project";

    ASSERT_TRUE(LoadProject_From_File(dir / "first.mvr", false, false));
    NewAudioChannel();
    EXPECT_FALSE(pastes()) << "a loaded project";
}

}  // namespace
}  // namespace mvr::test
