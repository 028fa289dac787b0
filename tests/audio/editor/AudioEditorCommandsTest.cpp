// The audio editor's toolbar, lane menu, grid menu, take labels and volume
// dialog through the program's dispatcher and undo stacks: what each command
// refuses with which box, which undo step it records and what it sends, and
// what the clips are afterwards.

#include "CommandsFixture.h"

namespace mvr::test {
namespace {

// These are the indexes the tests pass to CoolToolBar1_ButtonClicked. They are written as literal
// numbers, so a button that changes its index in the editor makes the tests fail instead of
// following along unnoticed.
enum : std::int32_t {
    kSplit = 0, kFadeIn = 1, kFadeOut = 2, kCrossfade = 3, kVolume = 4, kCut = 5, kCopy = 6, kPaste = 7, kDelete = 8,
    kRec = 9, kPlay = 10, kStop = 11, kViewGrid = 12, kAlign = 13, kUndo = 14, kRedo = 15,
};

using Commands = AudioEditorCommandsTest;

// Both edges of the clip count as outside. At 500 ms a beat the 2000 ms clip runs from beat 4 to
// beat 8, so cursors at exactly 4.0 and 8.0 are refused just like 3.5 and 9.0.
TEST_F(Commands, SplitWarnsUnlessOneClipIsSelectedAndTheCursorIsInsideIt) {
    const std::int32_t a = AddClip(4.0, 2000);  // beats 4 to 8
    const std::int32_t b = AddClip(12.0, 2000);
    const struct {
        const char* what;
        std::vector<std::int32_t> selected;
        double playPos;
    } cases[] = {
        {"one beat after the clip", {a}, 9.0},
        {"before the clip", {a}, 3.5},
        {"on the clip's start: the first part would be empty", {a}, 4.0},
        {"on the clip's end: the second part would be empty", {a}, 8.0},
        {"two clips selected", {a, b}, 6.0},
        {"none selected", {}, 6.0},
    };
    // One count taken before the loop serves all the cases, because none of them may record a
    // step.
    const std::int32_t steps = Steps();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The selection is written straight into the view records, with -1 for selected and 0 for
        // not. The editor lives on between cases, so the previous case's selection has to be
        // cleared first.
        for (ClipViewRecord& r : ed->ClipViews) r.Selected = 0;
        for (std::int32_t id : c.selected) ed->ClipViews[static_cast<std::size_t>(RecordOf(id))].Selected = -1;
        PlayPos = c.playPos;
        ui.messages.clear();
        sent.clear();

        ed->CoolToolBar1_ButtonClicked(kSplit);

        ExpectOneMessage(kSplitWarning, "Split event", ui::Icon::Warning);
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(Steps(), steps);
        EXPECT_EQ(Clips().size(), 2u);
    }
}

TEST_F(Commands, SplitInsideTheSelectedClipIsOneStepAndLeavesTwoClipsThatPlayOnWhereTheOtherEnded) {
    // The clip sits on take 1 with its fade-in ending at 200 ms and its fade-out starting at 1500
    // ms, so the split has a take and two fades to share out between the parts.
    const std::int32_t a = AddClip(4.0, 2000, 1, 200, 1500);
    Select({a});
    PlayPos = 7.0;  // 1500 ms into the clip
    const std::int32_t steps = Steps();

    ed->CoolToolBar1_ButtonClicked(kSplit);

    EXPECT_TRUE(ui.messages.empty());
    // The message carries the split point in milliseconds from the clip's start, not in beats: (7
    // - 4) * 500 = 1500.
    EXPECT_EQ(sent, (std::vector<std::string>{"1702(" + Ch() + "," + std::to_string(a) + ",1500)"}));
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(NewestStep(), "Undo split event");
    const std::vector<Clip> clips = Clips();
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].start, 4.0);
    EXPECT_EQ(clips[0].data.LengthMS, 1500);
    EXPECT_EQ(clips[0].data.FadeInEndMS, 200);
    EXPECT_EQ(clips[1].start, 7.0);
    // The second part gets what is left of the length: 2000 - 1500 = 500.
    EXPECT_EQ(clips[1].data.LengthMS, 500);
    // Fade positions count from their own clip's start. The old fade-out start at 1500 is exactly
    // the split point, so in the second part it becomes 1500 - 1500 = 0, which is still a
    // fade-out; no fade would be -1.
    EXPECT_EQ(clips[1].data.FadeOutStartMS, 0);
    EXPECT_EQ(clips[1].data.Take, 1);
}

// Each case starts with a fade-in ending at 500 and a fade-out starting at 1500 in a 2000 ms clip.
// The fade being set wins and pushes the other along: a cursor at 3.5 beats is 1750 ms, past 1500,
// so both become 1750; one at 0.5 beats is 250 ms, before 500, so both become 250. Unlike for a
// split, the clip's start and end count as inside here, giving 0 and 2000.
TEST_F(Commands, AFadeAtThePlayCursorNeverCrossesTheOtherFadeAndACursorOutsideRemovesIt) {
    const struct {
        const char* what;
        std::int32_t button;
        double playPos;
        std::int32_t fadeIn, fadeOut;
    } cases[] = {
        {"fade in with the cursor outside the clip removes the fade-in", kFadeIn, 10.0, -1, 1500},
        {"fade in on the clip's start", kFadeIn, 0.0, 0, 1500},
        {"fade in past the fade-out start moves it on", kFadeIn, 3.5, 1750, 1750},
        {"fade out before the fade-in end moves that back", kFadeOut, 0.5, 250, 250},
        {"fade out with the cursor outside the clip removes the fade-out", kFadeOut, -1.0, 500, -1},
        {"fade out at the clip's end", kFadeOut, 4.0, 500, 2000},
    };
    // Every case adds its own clip 20 beats after the last one. A clip is 4 beats long, so a
    // cursor 1 beat before or 10 beats after a clip's start touches no other clip.
    double start = 0.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start += 20.0;
        const std::int32_t id = AddClip(start, 2000, 0, 500, 1500);
        Select({id});
        PlayPos = start + c.playPos;
        const std::int32_t steps = Steps();
        sent.clear();

        ed->CoolToolBar1_ButtonClicked(c.button);

        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(NewestStep(), "Undo set event fade in/out");
        // The third argument appears in the record only as "?", so the fades it brings about are
        // checked on the clip itself below.
        EXPECT_EQ(sent, (std::vector<std::string>{"1024(" + Ch() + "," + std::to_string(id) + ",?)",
                                                  "1025(" + Ch() + ")"}));
        const auto clip = ClipOf(id);
        // An assert, not an expect, because the lines below dereference the result.
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->data.FadeInEndMS, c.fadeIn);
        EXPECT_EQ(clip->data.FadeOutStartMS, c.fadeOut);
        EXPECT_EQ(clip->data.LengthMS, 2000);
        // The reload keeps the selection.
        EXPECT_EQ(SelectedIDs(), std::vector<std::int32_t>{id});
    }
}

TEST_F(Commands, AFadeWithoutExactlyOneSelectedClipWarns) {
    const std::int32_t a = AddClip(0.0, 2000, 0, 500, 1500);
    const std::int32_t b = AddClip(8.0, 2000);
    const std::string text =
        "You need to select a single event, and then move the\r\nplay cursor at the position where you want to "
        "start the fade in/out effect.";
    // No selection and two selected clips are each tried with both fade buttons, four refusals in
    // all.
    for (const auto& selected : {std::vector<std::int32_t>{}, std::vector<std::int32_t>{a, b}}) {
        for (std::int32_t button : {kFadeIn, kFadeOut}) {
            for (ClipViewRecord& r : ed->ClipViews) r.Selected = 0;
            for (std::int32_t id : selected) ed->ClipViews[static_cast<std::size_t>(RecordOf(id))].Selected = -1;
            // Beat 1 lies inside the first clip, so the number of selected clips is the only
            // reason left to refuse.
            PlayPos = 1.0;
            ui.messages.clear();
            const std::int32_t steps = Steps();
            ed->CoolToolBar1_ButtonClicked(button);
            ExpectOneMessage(text, "Fade in/out", ui::Icon::Warning);
            EXPECT_EQ(Steps(), steps);
        }
    }
    // The record is not cleared inside the loop, so this one check covers all four refusals.
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(ClipOf(a)->data.FadeInEndMS, 500);
}

// The left sample of a frame in a clip file (16-bit stereo, 44-byte header).
std::int16_t LeftSample(const std::string& wav, std::size_t frame) {
    // A frame is two 16-bit samples, 4 bytes, with the left one first; frame 1000 starts at byte
    // 44 + 4000 = 4044. The file must reach at least two bytes past this offset, since nothing
    // here checks it.
    const std::size_t at = 44 + frame * 4;
    // The low byte comes first. Going through unsigned char keeps a byte of 0x80 or more from
    // being sign-extended into the other one; the outer cast then restores the sign of the whole
    // sample.
    return static_cast<std::int16_t>(static_cast<unsigned char>(wav[at]) |
                                     (static_cast<unsigned char>(wav[at + 1]) << 8));
}

TEST_F(Commands, ChangeVolumeOnThreeClipsIsOneStepAndOneGainMessageEachThenOneRedraw) {
    const std::int32_t a = AddClip(0.0, 500);
    const std::int32_t b = AddClip(4.0, 500, 1);
    const std::int32_t c = AddClip(8.0, 500);
    // This clip stays unselected, to show that the gain reaches the selected clips only.
    const std::int32_t other = AddClip(12.0, 500);
    Select({a, b, c});
    ed->PointerScreen = {300, 200};

    ed->CoolToolBar1_ButtonClicked(kVolume);

    // The dialog opens 20 pixels right of the pointer; nothing is recorded yet.
    EXPECT_EQ(ed->VolumeDialogsOpened, 1);
    EXPECT_EQ(ed->VolumeDialogAt, std::make_pair(320, 200));
    // Counted after the dialog has opened, so the one step expected below belongs to closing it.
    const std::int32_t steps = Steps();
    EXPECT_TRUE(sent.empty());

    // The first argument is the dialog's result, 1 to apply and 2 to cancel, and the second is the
    // volume in percent. The messages carry it as a factor, 150 / 100 = 1.5.
    ed->VolumeDialog_Closed(1, 150);

    EXPECT_EQ(ed->mainWindowsEnabled, 1);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(NewestStep(), "Undo change volume");
    const std::string ch = Ch();
    EXPECT_EQ(sent, (std::vector<std::string>{"1700(" + ch + "," + std::to_string(a) + ",d:1.5)",
                                              "1700(" + ch + "," + std::to_string(b) + ",d:1.5)",
                                              "1700(" + ch + "," + std::to_string(c) + ",d:1.5)", "1701(" + ch + ")"}));
    // Each selected clip plays a new file at 150 %; the other keeps its own.
    for (std::int32_t id : {a, b, c}) {
        const auto clip = ClipOf(id);
        ASSERT_TRUE(clip);
        // The clip left alone keeps file 103, so a number below 100 shows that this clip was moved
        // to another file.
        EXPECT_LT(clip->data.FileN, 100);
        const std::string wav = dir.Read("audio/" + FileName(clip->data.FileN));
        // The source samples rise with the frame number, so frame 1000 gives 1000 * 1.5 = 1500.
        // Frame 3 gives 4.5, a tie that shows the rounding: to even it is 4, while rounding half
        // up would give 5.
        EXPECT_EQ(LeftSample(wav, 1000), 1500);
        EXPECT_EQ(LeftSample(wav, 3), 4);  // 4.5 to even
    }
    EXPECT_EQ(ClipOf(other)->data.FileN, 103);
}

TEST_F(Commands, TheVolumeDialogCancelledChangesNothingAndWithoutASelectionItDoesNotOpen) {
    const std::int32_t a = AddClip(0.0, 500);
    Select({a});
    ed->CoolToolBar1_ButtonClicked(kVolume);
    const std::int32_t steps = Steps();
    // A cancelled dialog still hands over a volume, 150 here, which must be ignored.
    ed->VolumeDialog_Closed(2, 150);
    EXPECT_EQ(ed->mainWindowsEnabled, 1);
    EXPECT_EQ(Steps(), steps);
    EXPECT_TRUE(sent.empty());

    Select({});
    ed->CoolToolBar1_ButtonClicked(kVolume);
    ExpectOneMessage("You need to select at least one event to\r\nchange the volume", ui::kProgramTitle,
                     ui::Icon::Warning);
    // Still 1 from the first click, so the click without a selection opened no second dialog.
    EXPECT_EQ(ed->VolumeDialogsOpened, 1);
}

TEST_F(Commands, DeletingThePlayedTakesLastClipsLowersTheTakeAndCuttingDoesNot) {
    AddClip(0.0, 500, 0);
    const std::int32_t y = AddClip(4.0, 500, 2);
    const std::int32_t z = AddClip(8.0, 500, 2);
    // The played take is set directly to 2, the take of the two clips about to be removed.
    Rec(slot).Take = 2;
    Select({y, z});

    ed->CoolToolBar1_ButtonClicked(kCut);

    EXPECT_EQ(NewestStep(), "Undo cut event(s)");
    EXPECT_EQ(Clips().size(), 1u);
    // Take 2 holds no clips after the cut, yet it stays the played take; the delete below starts
    // from the same state and differs only here.
    EXPECT_EQ(Rec(slot).Take, 2);
    const std::string ch = Ch();
    // One message goes out for each removed clip, then a single closing one for the whole command.
    EXPECT_EQ(sent, (std::vector<std::string>{"1017(" + ch + "," + std::to_string(y) + ")",
                                              "1017(" + ch + "," + std::to_string(z) + ")", "1200()"}));
    EXPECT_TRUE(UpdateSongLength_Enabled);

    ed->CoolToolBar1_ButtonClicked(kUndo);  // the clips come back, the cut ones selected again
    ASSERT_EQ(Clips().size(), 3u);
    Select({y, z});
    sent.clear();

    ed->CoolToolBar1_ButtonClicked(kDelete);

    EXPECT_EQ(NewestStep(), "Undo delete event(s)");
    EXPECT_EQ(Clips().size(), 1u);
    // The played take drops to the highest one still holding a clip. Only take 0 does, so it goes
    // from 2 straight to 0, past the empty take 1.
    EXPECT_EQ(Rec(slot).Take, 0);
    EXPECT_EQ(ed->MaxTakeInUse(), 0);
    // Just the last message is compared, so this fixes what ends the command and not what comes
    // before it.
    EXPECT_EQ(sent.back(), "1200()");

    // Nothing selected: neither records a step.
    const std::int32_t steps = Steps();
    ed->CoolToolBar1_ButtonClicked(kDelete);
    ed->CoolToolBar1_ButtonClicked(kCut);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(Commands, RecPlayUndoAndRedoDoNothingWhilePlayingAndStopStillWorks) {
    const std::int32_t a = AddClip(0.0, 2000, 0, 500, 1500);
    Select({a});
    // Beat 10 is outside the clip, which ends at beat 4, so the fade-in is removed: 500 becomes
    // -1. The undo and redo at the end are recognised by these two values.
    PlayPos = 10.0;
    ed->CoolToolBar1_ButtonClicked(kFadeIn);  // a step to undo
    const std::int32_t steps = Steps();
    ed->ViewStartBeat = 3;
    sent.clear();

    // The test replaces the hook the editor asks whether the song is playing. Setting it back to
    // nullptr further down counts as not playing.
    ChannelServices().IsSongPlaying = [] { return true; };
    for (std::int32_t button : {kRec, kPlay, kUndo, kRedo}) ed->CoolToolBar1_ButtonClicked(button);
    EXPECT_TRUE(ed->transport.empty());
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(Steps(), steps);
    ed->CoolToolBar1_ButtonClicked(kStop);
    EXPECT_EQ(ed->transport, std::vector<std::string>{"Stop"});

    ChannelServices().IsSongPlaying = nullptr;
    ed->CoolToolBar1_ButtonClicked(kRec);
    ed->CoolToolBar1_ButtonClicked(kPlay);
    EXPECT_EQ(ed->transport, (std::vector<std::string>{"Stop", "Rec", "Play"}));
    EXPECT_EQ(sent, (std::vector<std::string>{"1201(" + Ch() + ")", "1100(d:3)", "1102(d:3)"}));
    // Both positions come from the view's left edge, ViewStartBeat, and not from the cursor that
    // was left at beat 10.
    EXPECT_EQ(RecStartPos, 3.0);
    EXPECT_EQ(PlayPos, 3.0);
    ed->CoolToolBar1_ButtonClicked(kUndo);
    EXPECT_EQ(Steps(), steps - 1);
    EXPECT_EQ(ClipOf(a)->data.FadeInEndMS, 500);
    ed->CoolToolBar1_ButtonClicked(kRedo);
    EXPECT_EQ(ClipOf(a)->data.FadeInEndMS, -1);
}

// The answer is the index of the chosen entry: 0 is no snap, 1 the separator, 2 one beat, and -1 a
// dismissed menu. Any other answer, such as 7, leaves the snap as it was. The checked entry
// follows the snap before the choice, 2 when on and 0 when off.
TEST_F(Commands, TheGridMenuChecksTheSnapInForceAndOnlyNoneOrOneBeatChangeIt) {
    const struct {
        bool snap;
        std::int32_t answer;
        std::int32_t checked;
        bool snapAfter;
    } cases[] = {
        {true, -1, 2, true},  // dismissed: the snap stays
        {true, 0, 2, false},
        {true, 1, 2, true},   // the separator
        {false, 2, 0, true},
        {false, -1, 0, false},
        {false, 7, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "snap " << c.snap << ", answer " << c.answer);
        ed->SnapToGrid = c.snap;
        ed->alignAnswer = c.answer;
        const std::int32_t popups = ed->AlignMenuPopups;
        ed->CoolToolBar1_ButtonClicked(kAlign);
        EXPECT_EQ(ed->AlignMenuPopups, popups + 1);
        EXPECT_EQ(ed->AlignMenuChecked, c.checked);
        EXPECT_EQ(ed->SnapToGrid, c.snapAfter);
        EXPECT_EQ(ed->GridDivision, 1);
        // Snapping goes down to the beat at or before the position and not to the nearest one: 7.9
        // becomes 7.0, not 8.0.
        EXPECT_EQ(ed->SnapTimePos(7.9), c.snapAfter ? 7.0 : 7.9);
    }
}

TEST_F(Commands, ALeftClickOnTheLanesMovesThePlayPositionToTheGridAndOpensNoMenu) {
    // The lanes are 14 pixels a beat, so this x is beat 6.6, which snaps down to 6. The first
    // argument is the mouse button: 1 left, 2 right, 3 middle.
    LaneClick(1, 14 * 6.6, 5);
    EXPECT_EQ(sent, std::vector<std::string>{"1102(d:6)"});
    EXPECT_EQ(PlayPos, 6.0);
    EXPECT_EQ(ed->LaneMenuPopups, 0);
    ChannelServices().IsSongPlaying = [] { return true; };
    // While the song plays a left click leaves the play position alone, so the message count stays
    // at 1.
    LaneClick(1, 14 * 9.0, 5);
    EXPECT_EQ(sent.size(), 1u);
    LaneClick(3, 14 * 9.0, 5);  // the middle button does nothing
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(Commands, TheLaneMenuOffersTheClickedTakeAtMostOneAfterTheLastUsedAndNeverPastTake21) {
    AddClip(0.0, 500, 0);
    AddClip(4.0, 500, 1);
    Rec(slot).Take = 1;
    // The height of one lane in pixels; a click at y falls on take y / pitch, counted from 0,
    // while the menu's captions count from 1.
    const std::int32_t pitch = ed->LanePitch();
    const struct {
        const char* what;
        std::int32_t y;
        CommandsTestEditor::LaneMenu menu;
    } cases[] = {
        {"the first lane", 5, {"Use take 1 on playback", false}},
        {"the played lane", pitch + 5, {"Use take 2 on playback", true}},
        {"the lane after the last used", 2 * pitch + 1, {"Use take 3 on playback", false}},
        {"far below", 40 * pitch, {"Use take 3 on playback", false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sent.clear();
        LaneClick(2, 14 * 4.5, c.y);
        EXPECT_EQ(ed->laneMenus.back(), c.menu);
        // The play position moves before the menu opens, whatever is chosen then.
        EXPECT_EQ(sent, std::vector<std::string>{"1102(d:4)"});
    }
    // Take 20, shown as 21, is now the last used. One after it would be shown as 22, but the limit
    // holds the offer at 21.
    AddClip(8.0, 500, 20);
    LaneClick(2, 14 * 4.5, 40 * pitch);
    EXPECT_EQ(ed->laneMenus.back(), (CommandsTestEditor::LaneMenu{"Use take 21 on playback", false}));
    EXPECT_EQ(ed->LaneMenuPopups, 5);
}

TEST_F(Commands, TheLaneMenusEntriesActOnTheClickedTakeAndTheSnappedPosition) {
    AddClip(0.0, 500, 0);
    const std::int32_t pitch = ed->LanePitch();
    // The entry that the test's menu will answer with on the next right click. In this test 0
    // plays, 2 sets the take, 4 sets the recording start and 5 its end.
    ed->laneAnswer = 2;
    LaneClick(2, 14 * 6.6, pitch + 5);
    // Only the last message is compared, because the right click first sends the new play
    // position. The take goes out counted from 0, so the second lane is 1.
    EXPECT_EQ(sent.back(), "1028(" + Ch() + ",1)");
    EXPECT_EQ(Rec(slot).Take, 1);
    EXPECT_EQ(NewestStep(), "Undo change take");

    ed->laneAnswer = 4;
    LaneClick(2, 14 * 6.6, 5);
    EXPECT_EQ(sent.back(), "1100(d:6)");
    ed->laneAnswer = 5;
    // Beat 9.2 snaps to 9, and the recording start set at 6 by the previous entry must survive.
    LaneClick(2, 14 * 9.2, 5);
    EXPECT_EQ(sent.back(), "1101(d:9)");
    EXPECT_EQ(RecStartPos, 6.0);
    EXPECT_EQ(RecEndPos, 9.0);

    ed->laneAnswer = 0;
    LaneClick(2, 14 * 2.0, 5);
    EXPECT_EQ(ed->transport, std::vector<std::string>{"Play"});
    ChannelServices().IsSongPlaying = [] { return true; };
    sent.clear();
    LaneClick(2, 14 * 3.0, 5);
    EXPECT_EQ(ed->transport.size(), 1u);
    // While playing, the right click does not move the play position either, so not even that
    // message goes out.
    EXPECT_TRUE(sent.empty());
    // The take entry is not held back while playing.
    ed->laneAnswer = 2;
    LaneClick(2, 14 * 3.0, 5);
    EXPECT_EQ(sent, std::vector<std::string>{"1028(" + Ch() + ",0)"});
    EXPECT_EQ(Rec(slot).Take, 0);
}

TEST_F(Commands, CopyAndPasteGoThroughTheClipMenuTheLaneMenuAndTheToolbar) {
    const std::int32_t a = AddClip(4.0, 500);
    const std::int32_t b = AddClip(6.0, 500);
    Select({a, b});
    ed->clipAnswer = 9;  // the clip menu's "Copy"
    RightClick(a, 3);
    ed->laneAnswer = 9;  // the lane menu's "Paste", at the clicked beat off the grid
    // The lane menu's paste takes the exact click, 147 / 14 = beat 10.5, although clicks snap for
    // the play position. The second clip keeps its distance from the first: 10.5 + (6 - 4) = 12.5.
    LaneClick(2, 14 * 10.5, 5);
    // The toolbar's: the first clip alone, pasted at the view's left edge.
    Select({a});
    // This copy replaces the two clips on the clipboard, so the paste at beat 3 adds a single clip
    // and the total comes to five.
    ed->CoolToolBar1_ButtonClicked(kCopy);
    ed->ViewStartBeat = 3;
    ed->CoolToolBar1_ButtonClicked(kPaste);

    std::vector<double> starts;
    for (const Clip& c : Clips()) starts.push_back(c.start);
    EXPECT_EQ(starts, (std::vector<double>{3.0, 4.0, 6.0, 10.5, 12.5}));
}

TEST_F(Commands, CrossfadeFadesTheOverlapOfTheSelectedClipsAsOneStep) {
    const std::int32_t a = AddClip(0.0, 4000);  // beats 0 to 8
    const std::int32_t b = AddClip(6.0, 3000);  // beats 6 to 12
    Select({a, b});
    const std::int32_t steps = Steps();
    ed->CoolToolBar1_ButtonClicked(kCrossfade);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(NewestStep(), "Undo crossfade");
    // The earlier clip fades out from where the later one starts, 6 beats * 500 = 3000 ms into it.
    // The later one fades in until the earlier one ends, (8 - 6) * 500 = 1000 ms into its own
    // length.
    EXPECT_EQ(ClipOf(a)->data.FadeOutStartMS, 3000);
    EXPECT_EQ(ClipOf(b)->data.FadeInEndMS, 1000);
}

TEST_F(Commands, ATakeLabelSetsThePlayedTakeAndViewGridToggles) {
    // The label's argument is the take counted from 0, and it may be a take without clips, as
    // here.
    ed->TakeLabel_Click(3);
    EXPECT_EQ(sent, std::vector<std::string>{"1028(" + Ch() + ",3)"});
    EXPECT_EQ(Rec(slot).Take, 3);
    EXPECT_FALSE(ed->ViewGrid);
    ed->CoolToolBar1_ButtonClicked(kViewGrid);
    EXPECT_TRUE(ed->ViewGrid);
    ed->CoolToolBar1_ButtonClicked(kViewGrid);
    EXPECT_FALSE(ed->ViewGrid);
    ed->CoolToolBar1_ButtonClicked(16);  // no such button
    ed->CoolToolBar1_ButtonClicked(-1);
    // The one message is the take label's, so neither the grid toggles nor the two unknown indexes
    // sent anything.
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(Commands, TheToolbarHoldsSixteenButtonsEachIndexOnceLeftToRight) {
    std::vector<bool> seen(16, false);
    // Starting one button width left of the toolbar lets the first button pass the spacing check
    // at position 0.
    std::int32_t left = -20;
    for (const auto& b : AudioEditorModel::kToolbarButtons) {
        // The range checks are asserts because the index is used on the vector right after them.
        ASSERT_GE(b.Index, 0);
        ASSERT_LT(b.Index, 16);
        EXPECT_FALSE(seen[static_cast<std::size_t>(b.Index)]) << b.Caption;
        seen[static_cast<std::size_t>(b.Index)] = true;
        EXPECT_GE(b.Left, left + 20) << b.Caption << ": the buttons are 20 pixels wide";
        left = b.Left;
    }
    // After the loop, left is the position of the last button, so this is the right edge of the
    // whole row.
    EXPECT_LE(left + 20, 424);  // within the toolbar
}

}  // namespace
}  // namespace mvr::test
