// One part played on its own through the wrapper: the style's player, the bass
// lead-in rules of its users, a style without a player, muting and release.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BassFixture.h"
#include "musiccreator/engine/MC_PlayerWrapperClass.h"
#include "musiccreator/engine/mc_BassClass.h"
#include "musiccreator/engine/mc_DrumsClass.h"
#include "musiccreator/engine/mc_GuitarCleanClass.h"
#include "musiccreator/engine/mc_GuitarDistClass.h"
#include "output/GMPatchNames.h"

namespace mvr::test::wrapper {
namespace {

using bassfixture::BassBlock;
using bassfixture::kSlot;

// Drives one MC_PlayerWrapperClass at a time and checks the notes that reach the fixture's
// recording bridge. Bass() builds a ready bass part in the order the tests use: options, style,
// start and length, then the pattern block. Onsets() steps such a part through time and reduces
// the recorded notes to beats. The remaining tests call the wrapper directly to look at its
// player, its lead-in length, its rendered events and the note-offs it sends.
class WrapperTest : public bassfixture::BassFixture {
protected:
    void SetUp() override {
        BassFixture::SetUp();
        Pre("One", "-1:-1\n");
        // Two fill notes, at beats 0 and 1 of the fill, so a part starting at 8 sounds at 8 and 9
        // when no lead-in shifts it.
        Fill("Root", "0:0\n1:2\n");
    }
    // A bass part on the fixture's channel: lead-in "One", fill "Root".
    std::unique_ptr<MC_PlayerWrapperClass> Bass(bool playPre, bool autoAdd, double start = 8.0, double length = 2.0) {
        auto w = std::make_unique<MC_PlayerWrapperClass>();
        w->PlayBassPreEvent = playPre;
        w->AutoAddPreLength = autoAdd;
        w->SetStyle(3);
        w->SetClassParams(start, length, kSlot, false);
        w->LoadData(BassBlock("Root", "One"));
        return w;
    }
    // Play at every quarter beat from `from` to `to`; the beats of the note-ons
    // and the last beat Play was still true.
    std::vector<double> Onsets(MC_PlayerWrapperClass& w, double from, double to, double& lastTrue) {
        std::vector<double> on;
        lastTrue = -1;
        // Quarter steps are exact in a double, so the beats can be compared with ==. The loop does
        // not stop when Play turns false, so a note sent after the end would be caught too.
        for (double t = from; t <= to; t += 0.25) {
            bridge.Now = t;
            if (w.Play(t)) lastTrue = t;
        }
        for (const SentNote& s : bridge.Sent)
            if (s.On) on.push_back(s.At);
        // Emptied so that a second call in the same test sees its own notes alone.
        bridge.Sent.clear();
        return on;
    }
};

TEST_F(WrapperTest, EachStyleGetsItsPlayer) {
    MC_PlayerWrapperClass w;
    // Set once, before the first style, and still expected on each later player: the wrapper has
    // to pass it on whenever the player is replaced.
    w.ShowKeyStatus = true;
    const std::vector<std::pair<int, const std::type_info*>> styles = {
        {0, &typeid(mc_DrumsClass)}, {1, &typeid(mc_GuitarCleanClass)}, {2, &typeid(mc_GuitarDistClass)},
        {3, &typeid(mc_BassClass)},  {4, &typeid(mc_GuitarCleanClass)}};
    for (const auto& [style, type] : styles) {
        w.SetStyle(style);
        ASSERT_NE(w.Player(), nullptr);
        // typeid gives the dynamic type here because it is applied to a reference to a polymorphic
        // object; on the pointer it would give the pointer's type.
        const mc_PartPlayer& player = *w.Player();
        EXPECT_EQ(typeid(player), *type) << style;
        w.SetClassParams(3.5, 6.0, kSlot, true);
        EXPECT_EQ(w.Player()->StartTime, 3.5);
        EXPECT_EQ(w.Player()->EvLength, 6.0);
        EXPECT_EQ(w.Player()->WorkChannelI, kSlot);
        EXPECT_TRUE(w.Player()->RecMode);
        EXPECT_TRUE(w.Player()->ShowKeyStatus);
    }
}

TEST_F(WrapperTest, ADistortedGuitarTakesItsChannelsPatches) {
    // The channel record is filled first, because SetClassParams names the slot and the patches
    // must be there by then.
    ChannelRecord& c = ChannelTable[kSlot];
    c.Patch = 30;
    c.CustomInt[0] = PackPatchRef(31, 31, 0);  // harmonics
    c.CustomInt[1] = PackPatchRef(28, 28, 8);  // muted
    MC_PlayerWrapperClass w;
    w.SetStyle(2);
    w.SetClassParams(0, 4, kSlot, false);
    const auto* dist = dynamic_cast<const mc_GuitarDistClass*>(w.Player());
    ASSERT_NE(dist, nullptr);
    EXPECT_EQ(dist->DefaultPatch, 30);
    EXPECT_EQ(dist->HarmonicsPatch, 31);
    EXPECT_EQ(dist->MutedPatch, 28);
}

TEST_F(WrapperTest, AStyleAbove4HasNoPlayerAndSoundsNothing) {
    MC_PlayerWrapperClass w;
    w.SetStyle(7);
    EXPECT_EQ(w.Style(), 7);
    EXPECT_EQ(w.Player(), nullptr);
    // With no player behind the wrapper, each of these calls must do nothing rather than use a
    // null pointer.
    w.SetClassParams(0, 4, kSlot, true);
    w.LoadData(BassBlock("Root", "One"));
    w.SetMuteStatus(-1);
    EXPECT_FALSE(w.Play(0.0));
    w.MuteActiveNotes();
    Render_MidiEventColClass list;
    EXPECT_EQ(&w.Render_GetEvents(list), &list);
    EXPECT_EQ(list.TotalEvents(), 0);
    EXPECT_EQ(w.PrePatternLength, 0.0);
    EXPECT_TRUE(bridge.Sent.empty());
}

TEST_F(WrapperTest, ASkippedLeadInIsReportedAndTheFillStartsAtTheStart) {
    auto w = Bass(false, false);
    EXPECT_EQ(w->PrePatternLength, 1.0);
    auto* bass = dynamic_cast<mc_BassClass*>(w->Player());
    ASSERT_NE(bass, nullptr);
    // The lead-in is one beat long, yet it must not shift the fill while it is not played.
    EXPECT_EQ(bass->PRE_Start, 0.0);
    double lastTrue = 0;
    EXPECT_EQ(Onsets(*w, 8.0, 12.0, lastTrue), (std::vector<double>{8.0, 9.0}));
    EXPECT_EQ(lastTrue, 10.0);  // the length unchanged
}

TEST_F(WrapperTest, APlayedLeadInComesFirstAndCanLengthenThePart) {
    auto w = Bass(true, true);
    EXPECT_EQ(w->PrePatternLength, 1.0);
    double lastTrue = 0;
    // Lead-in at 8, then the fill moved one beat on: 8+1+0 = 9 and 8+1+1 = 10. The end moves from
    // 8+2 to 8+2+1 = 11, and Play is still true exactly on it.
    EXPECT_EQ(Onsets(*w, 8.0, 12.0, lastTrue), (std::vector<double>{8.0, 9.0, 10.0}));
    EXPECT_EQ(lastTrue, 11.0);  // EvLength + 1 beats

    // Played but not added: the part keeps its length.
    auto kept = Bass(true, false);
    EXPECT_EQ(kept->PrePatternLength, 1.0);
    EXPECT_EQ(Onsets(*kept, 8.0, 12.0, lastTrue), (std::vector<double>{8.0, 9.0, 10.0}));
    EXPECT_EQ(lastTrue, 10.0);

    // Rendered through the wrapper: the same onsets, ended at the lengthened end.
    Render_MidiEventColClass list;
    // The temporary wrapper is gone after this statement, so the list has to hold the events by
    // itself.
    Bass(true, true)->Render_GetEvents(list);
    std::vector<double> on;
    for (const RenderEvent& e : list.Records())
        if (e.Value != 0) on.push_back(e.Time);
    EXPECT_EQ(on, (std::vector<double>{8.0, 9.0, 10.0}));
    EXPECT_EQ(list.Records().back().Time, 11.0);
}

TEST_F(WrapperTest, ABassWithoutALeadInReportsNone) {
    MC_PlayerWrapperClass w;
    // The stale 5 must be overwritten with 0; added to the length, it would make EvLength 7
    // instead of 2.
    w.PrePatternLength = 5;  // left from an earlier part
    w.PlayBassPreEvent = true;
    w.AutoAddPreLength = true;
    w.SetStyle(3);
    w.SetClassParams(0, 2, kSlot, false);
    w.LoadData(BassBlock("Root"));
    EXPECT_EQ(w.PrePatternLength, 0.0);
    EXPECT_EQ(w.Player()->EvLength, 2.0);
}

TEST_F(WrapperTest, AMutedPartSendsNothingAndPlaysOn) {
    auto w = Bass(false, false);
    w->SetMuteStatus(-1);
    // Muting silences the part but not its clock: Play stays true inside 8 to 10 and turns false
    // at 10.5.
    EXPECT_TRUE(w->Play(8.0));
    EXPECT_TRUE(w->Play(9.5));
    EXPECT_TRUE(bridge.Sent.empty());
    EXPECT_FALSE(w->Play(10.5));
    // No note was started, so destroying the part must not send a note-off either.
    w.reset();
    EXPECT_TRUE(bridge.Sent.empty());
}

TEST_F(WrapperTest, ReleasingOrRestylingEndsTheSoundingNote) {
    auto w = Bass(false, false);
    w->Play(8.0);
    EXPECT_EQ(bridge.Take(), (std::vector<std::string>{"on 36 v127"}));
    w->SetStyle(1);  // the bass goes
    EXPECT_EQ(bridge.Take(), (std::vector<std::string>{"off 36"}));

    auto again = Bass(false, false);
    again->Play(8.0);
    bridge.Sent.clear();
    again->MuteActiveNotes();
    EXPECT_EQ(bridge.Take(), (std::vector<std::string>{"off 36"}));
    // Beat 9 starts the second fill note, 28. Clearing the record afterwards leaves just what the
    // destructor sends.
    again->Play(9.0);
    bridge.Sent.clear();
    again.reset();
    EXPECT_EQ(bridge.Take(), (std::vector<std::string>{"off 28"}));
}

}  // namespace
}  // namespace mvr::test::wrapper
