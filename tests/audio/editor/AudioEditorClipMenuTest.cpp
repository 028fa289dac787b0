// The clip menu of a right click on a clip view, and the preview of a double
// click: which clips each entry acts on, the clicked point's offset, and the
// preview's stream, its timer and its sound through the channel's effects on
// the "no sound" device.

#include <atomic>
#include <cmath>

#include "CommandsFixture.h"
#include "output/AudioLibraryCalls.h"
#include "output/OutputFX.h"
#include "output/midiapi.h"
#include "platform/audio/AudioEngine.h"
#include "support/TempDir.h"

namespace mvr::test {
namespace {

// The menu entries the tests choose: a test puts one in clipAnswer before RightClick, and the menu
// then behaves as if that entry had been picked.
enum : std::int32_t { kPlay = 0, kFadeIn = 2, kFadeOut = 3, kVolume = 5, kCut = 8, kSplit = 11, kDelete = 14 };

// 14 pixels a beat at 100 %; 120 BPM: 500 ms a beat.
constexpr std::int32_t kPxPerBeat = 14;

using ClipMenu = AudioEditorCommandsTest;

// RightClick takes the clip and the x of the click in pixels from the left edge of its view.
TEST_F(ClipMenu, ARightClickOnAnUnselectedClipSelectsItAloneAndOnASelectedOneKeepsTheSelection) {
    const std::int32_t a = AddClip(0.0, 1000);
    const std::int32_t b = AddClip(4.0, 1000);
    const std::int32_t c = AddClip(8.0, 1000);
    Select({a, b});
    ed->UpdateView();

    RightClick(c, 7);

    // The click on c, outside the selection, drops a and b from it. The views' back colours have
    // to follow, which the next checks read from the views themselves.
    EXPECT_EQ(SelectedIDs(), std::vector<std::int32_t>{c});
    EXPECT_EQ(ed->ClipMenuPopups, 1);
    EXPECT_EQ(ed->WavView(ViewOf(c)).ViewBackColor, clipcolours::kSelectedBack);
    EXPECT_EQ(ed->WavView(ViewOf(a)).ViewBackColor, clipcolours::kPlainBack);

    Select({a, b});
    RightClick(a, 7);
    EXPECT_EQ(SelectedIDs(), (std::vector<std::int32_t>{a, b}));
    EXPECT_EQ(ed->ClipMenuPopups, 2);
}

TEST_F(ClipMenu, TheRightClickMovesThePlayPositionToTheGridEvenWhenTheMenuIsDismissed) {
    const std::int32_t a = AddClip(4.0, 2000);
    const std::int32_t steps = Steps();

    // The clicked 5.57 beats come down to 5, not up to 6.
    RightClick(a, 22);  // 4 + 22 / 14 = 5.57 beats

    EXPECT_EQ(sent, std::vector<std::string>{"1102(d:5)"});
    EXPECT_EQ(PlayPos, 5.0);
    // Moving the play position is no edit, so it must not add an undo step.
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Clips().size(), 1u);

    // While playing the position stays, and the menu opens all the same.
    ChannelServices().IsSongPlaying = [] { return true; };
    RightClick(a, 50);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(ed->ClipMenuPopups, 2);
    // Choosing Play while the song runs must not start the transport again, so the same click is
    // repeated once the song counts as stopped.
    ed->clipAnswer = kPlay;
    RightClick(a, 50);
    EXPECT_TRUE(ed->transport.empty());
    // Without this hook the song counts as not playing, and the Play entry gets through.
    ChannelServices().IsSongPlaying = nullptr;
    RightClick(a, 50);
    EXPECT_EQ(ed->transport, std::vector<std::string>{"Play"});
}

// Each row sets the fades a clip starts with, clicks at x and names the fades it must end with. A
// fade of -1 is none, and both fades are offsets in ms from the clip's start: 6 beats of 14 pixels
// are 84 pixels, or 3000 ms. A fade-in may not end after the fade-out starts, so the one just set
// wins and the other moves to the same point.
TEST_F(ClipMenu, SetFadeAtTheClickedPointMovesTheOtherFadeOutOfItsWay) {
    const std::int32_t id = AddClip(0.0, 4000);
    const struct {
        const char* what;
        std::int32_t entry;
        std::int32_t x;
        std::int32_t fadeIn, fadeOut;
        std::int32_t fadeInAfter, fadeOutAfter;
    } cases[] = {
        {"\"Set Fade in\" at 2000 ms over a fade-out from 1500 ms", kFadeIn, 4 * kPxPerBeat, -1, 1500, 2000, 2000},
        {"\"Set Fade in\" before the fade-out keeps it", kFadeIn, kPxPerBeat, -1, 1500, 500, 1500},
        {"\"Set Fade out\" at 500 ms under a fade-in to 1000 ms", kFadeOut, kPxPerBeat, 1000, -1, 500, 500},
        {"\"Set Fade out\" after the fade-in keeps it", kFadeOut, 6 * kPxPerBeat, 1000, -1, 1000, 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one clip. Its data is copied and written back with just the fades
        // changed, so that no row depends on the result of the row before.
        AudioClipData data = ClipOf(id)->data;
        data.FadeInEndMS = c.fadeIn;
        data.FadeOutStartMS = c.fadeOut;
        Events(slot).Set_Event_Properties(id, &data);
        ed->clipAnswer = c.entry;
        // Counted after the fades were written directly, so that the difference below is the
        // menu's step alone.
        const std::int32_t steps = Steps();
        sent.clear();

        RightClick(id, c.x);

        // One step even where both fades moved, so a single undo brings both back.
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(NewestStep(), "Undo change event fade in/out settings");
        EXPECT_EQ(SentWith(1024).size(), 1u);
        EXPECT_EQ(sent.back(), "1025(" + Ch() + ")");
        EXPECT_EQ(ClipOf(id)->data.FadeInEndMS, c.fadeInAfter);
        EXPECT_EQ(ClipOf(id)->data.FadeOutStartMS, c.fadeOutAfter);
    }
}

TEST_F(ClipMenu, OnASelectionTheFadesAndSplitActOnTheClickedClipOnly) {
    const std::int32_t a = AddClip(0.0, 2000);
    const std::int32_t b = AddClip(8.0, 2000);
    Select({a, b});

    ed->clipAnswer = kFadeIn;
    // 14 pixels are one beat, 500 ms into the clip.
    RightClick(a, kPxPerBeat);
    EXPECT_EQ(ClipOf(a)->data.FadeInEndMS, 500);
    EXPECT_EQ(ClipOf(b)->data.FadeInEndMS, -1);
    EXPECT_EQ(SelectedIDs(), (std::vector<std::int32_t>{a, b}));

    ed->clipAnswer = kSplit;
    sent.clear();
    // 28 pixels are two beats, so b is cut 1000 ms in. The first part keeps the start at beat 8
    // and the second starts at 8 + 1000 / 500 = 10.
    RightClick(b, 2 * kPxPerBeat);
    EXPECT_EQ(NewestStep(), "Undo split event");
    EXPECT_EQ(sent.back(), "1702(" + Ch() + "," + std::to_string(b) + ",1000)");
    const std::vector<Clip> clips = Clips();
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips[0].id, a);
    EXPECT_EQ(clips[0].data.LengthMS, 2000);
    EXPECT_EQ(clips[1].start, 8.0);
    EXPECT_EQ(clips[1].data.LengthMS, 1000);
    EXPECT_EQ(clips[2].start, 10.0);
    EXPECT_EQ(clips[2].data.LengthMS, 1000);
}

TEST_F(ClipMenu, SplitAtTheClipsFirstPixelOrItsEndWarnsAndRecordsNothing) {
    const std::int32_t a = AddClip(0.0, 2000);  // 4 beats: 56 pixels
    ed->clipAnswer = kSplit;
    const std::int32_t steps = Steps();
    // A split at either place would leave a part of no length.
    for (std::int32_t x : {0, 4 * kPxPerBeat}) {
        SCOPED_TRACE(x);
        ui.messages.clear();
        sent.clear();
        RightClick(a, x);
        ExpectOneMessage(kSplitWarning, "Split event", ui::Icon::Warning);
        EXPECT_TRUE(SentWith(1702).empty());
        EXPECT_EQ(Steps(), steps);
        EXPECT_EQ(Clips().size(), 1u);
    }
}

// The third argument of AddClip puts b and c in take 1, the played one, and a and d in take 0. The
// steps build on each other: cutting a and b leaves c in take 1, and deleting c then empties that
// take.
TEST_F(ClipMenu, OnASelectionCutDeleteAndChangeVolumeActOnEveryClip) {
    const std::int32_t a = AddClip(0.0, 500, 0);
    const std::int32_t b = AddClip(4.0, 500, 1);
    const std::int32_t c = AddClip(8.0, 500, 1);
    const std::int32_t d = AddClip(12.0, 500, 0);
    Rec(slot).Take = 1;

    // "Change volume...": the dialog 40 pixels left of and 80 above the pointer.
    Select({a, b});
    ed->PointerScreen = {300, 200};
    ed->clipAnswer = kVolume;
    RightClick(a, 3);
    EXPECT_EQ(ed->VolumeDialogAt, std::make_pair(260, 120));
    sent.clear();
    // The dialog's 50 goes out as the factor 0.5, once for each selected clip, followed by one
    // closing message for the channel.
    ed->VolumeDialog_Closed(1, 50);
    EXPECT_EQ(sent, (std::vector<std::string>{"1700(" + Ch() + "," + std::to_string(a) + ",d:0.5)",
                                              "1700(" + Ch() + "," + std::to_string(b) + ",d:0.5)",
                                              "1701(" + Ch() + ")"}));
    EXPECT_LT(ClipOf(a)->data.FileN, 100);
    EXPECT_LT(ClipOf(b)->data.FileN, 100);
    // c was not selected, so its file number must not change with the others.
    EXPECT_EQ(ClipOf(c)->data.FileN, 102);

    // "Cut": both, the played take left as it is.
    Select({a, b});
    ed->clipAnswer = kCut;
    RightClick(b, 3);
    EXPECT_EQ(NewestStep(), "Undo cut events");
    ASSERT_EQ(Clips().size(), 2u);
    EXPECT_FALSE(ClipOf(a));
    EXPECT_FALSE(ClipOf(b));
    EXPECT_EQ(Rec(slot).Take, 1);

    // "Delete" of the played take's last clip lowers the take.
    Select({c, d});
    ed->clipAnswer = kDelete;
    sent.clear();
    RightClick(c, 3);
    EXPECT_EQ(NewestStep(), "Undo delete event(s)");
    EXPECT_TRUE(Clips().empty());
    EXPECT_EQ(Rec(slot).Take, 0);
    EXPECT_EQ(sent.back(), "1200()");
}

// ---- Preview ---------------------------------------------------------------------------------

class Preview : public AudioEditorCommandsTest {
protected:
    void SetUp() override {
        AudioEditorCommandsTest::SetUp();
        // A failed assertion here keeps the test body from running, so no test goes on without a
        // device.
        ASSERT_TRUE(audio::Init(audio::kNoSoundDevice, 44100, 0));
    }
    void TearDown() override {
        // The preview's stream has to end while the device is still open, and the device closes
        // before the base fixture is taken down.
        ed->EndPreview();
        audio::Free();
        AudioEditorCommandsTest::TearDown();
    }
    // Sends the press and release that come before a double click, and the press is what selects
    // the clip. The assertion leaves just this helper, not the calling test.
    void DoubleClick(std::int32_t id) {
        const std::int32_t view = ViewOf(id);
        ASSERT_GE(view, 0);
        ed->WavView_MouseDown(view, 1, 0, 5, 10);
        ed->WavView_MouseUp(view, 1, 0, 5, 10);
        ed->WavView_DblClick(view);
    }
    // A freed handle has no channel info to give, so the call's success tells whether the stream
    // still exists.
    static bool Alive(audio::Handle h) {
        audio::ChannelInfo info;
        return audio::GetChannelInfo(h, info);
    }
    // As a member it is set when the fixture is constructed, before SetUp opens the device.
    ScopedEnv noSound_{"MELVORA_AUDIO_DEVICE", std::string("nosound")};
};

TEST_F(Preview, ADoubleClickDuringAPreviewEndsItAndStartsTheNewOneForTheClipsLength) {
    const std::int32_t a = AddClip(0.0, 300);
    const std::int32_t b = AddClip(4.0, 400);
    Select({b});

    DoubleClick(a);

    const audio::Handle first = ed->PreviewStreamHeadless;
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(Alive(first));
    EXPECT_EQ(audio::State(first), audio::ChannelState::Playing);
    EXPECT_TRUE(ed->PreviewTimerOn);
    EXPECT_EQ(ed->PreviewIntervalMs, 300);
    EXPECT_EQ(SelectedIDs(), std::vector<std::int32_t>{a});
    EXPECT_TRUE(sent.empty());  // the song position stays

    DoubleClick(b);

    const audio::Handle second = ed->PreviewStreamHeadless;
    ASSERT_NE(second, 0u);
    // The first stream must be freed, not merely replaced, or two previews would sound together.
    EXPECT_FALSE(Alive(first));
    EXPECT_TRUE(Alive(second));
    EXPECT_EQ(ed->PreviewIntervalMs, 400);
    EXPECT_EQ(SelectedIDs(), std::vector<std::int32_t>{b});

    // Calls the timer's handler directly, so the test need not wait out the 400 ms.
    ed->PreviewTimer_Timer();
    EXPECT_FALSE(Alive(second));
    EXPECT_EQ(ed->PreviewStreamHeadless, 0u);
    EXPECT_FALSE(ed->PreviewTimerOn);

    // Only the left button's double click previews.
    ed->ReleaseButton = 2;
    ed->WavView_DblClick(ViewOf(a));
    // The list still holds just the two earlier previews.
    EXPECT_EQ(ed->previews.size(), 2u);
}

TEST_F(Preview, AClipOfNoLengthEndsItsPreviewAtOnceAndAMissingFileStillRunsTheTimer) {
    const std::int32_t empty = AddClip(0.0, 0, 0, -1, -1, 500);  // a record of 0 ms over a file with sound
    const std::int32_t missing = AddClip(4.0, 700);

    DoubleClick(empty);

    ASSERT_EQ(ed->previews.size(), 1u);
    // The stream was opened, as its nonzero handle shows, and then freed before the double click
    // returned.
    ASSERT_NE(ed->previews[0], 0u);
    EXPECT_FALSE(Alive(ed->previews[0]));
    EXPECT_EQ(ed->PreviewStreamHeadless, 0u);
    EXPECT_FALSE(ed->PreviewTimerOn);

    std::filesystem::remove(FilePath(ClipOf(missing)->data.FileN));
    DoubleClick(missing);
    ASSERT_EQ(ed->previews.size(), 2u);
    // The failed open is recorded as handle 0. The timer still runs for the 700 ms of the clip's
    // record, and no message is shown.
    EXPECT_EQ(ed->previews[1], 0u);
    EXPECT_TRUE(ed->PreviewTimerOn);
    EXPECT_EQ(ed->PreviewIntervalMs, 700);
    EXPECT_TRUE(ui.messages.empty());
}

// Keeps the first frames a channel renders (stereo floats), on the rendering thread.
struct Capture {
    // Sized by the test before the routine is set and not resized afterwards, because the
    // rendering thread writes into it.
    std::vector<float> samples;
    std::atomic<std::size_t> frames{0};
};
// Appends a rendered block until the buffer is full. With room for 8192 frames and 8000 held, a
// block of 441 gives 192 frames; later blocks give none. The count never passes the room, so the
// subtraction cannot wrap.
void CaptureBlock(audio::Handle, audio::Handle, float* s, std::uint32_t frames, void* user) {
    auto* c = static_cast<Capture*>(user);
    // Relaxed is enough, as this routine is the count's one writer.
    const std::size_t have = c->frames.load(std::memory_order_relaxed);
    const std::size_t n = std::min<std::size_t>(frames, c->samples.size() / 2 - have);
    std::copy(s, s + n * 2, c->samples.begin() + static_cast<std::ptrdiff_t>(have * 2));
    // Stored after the samples with release order, so a reader that acquires the count also sees
    // the samples it covers.
    c->frames.store(have + n, std::memory_order_release);
}
std::vector<float> PullAll(audio::Handle h, std::size_t frames) {
    std::vector<float> out(frames * 2);
    const std::int64_t got = audio::GetDataFloat(h, out.data(), static_cast<std::uint32_t>(frames));
    // The call returns frames, or a negative value on failure, so the result shrinks to the
    // samples really delivered, two per frame, or to nothing.
    out.resize(got < 0 ? 0 : static_cast<std::size_t>(got) * 2);
    return out;
}

TEST_F(Preview, ThePreviewPlaysTheClipsSamplesThroughTheEffectsOfTheChannelsSlot) {
    const std::int32_t previousDevice = ActiveOutDevice;
    ActiveOutDevice = DirectXDeviceID;  // effects act on streams
    const std::int32_t fxSlot = Rec(slot).AudioOutputIndex;
    SetFXEnabled(fxSlot, FXType_Echo, true);
    FXTables.FXEcho[static_cast<std::size_t>(fxSlot)].LeftDelay = 20.0f;
    FXTables.FXEcho[static_cast<std::size_t>(fxSlot)].RightDelay = 20.0f;
    const std::int32_t a = AddClip(0.0, 2000);

    DoubleClick(a);

    const audio::Handle stream = ed->PreviewStreamHeadless;
    ASSERT_NE(stream, 0u);
    const std::vector<audio::ChannelFxEntry> fx = audio::ChannelFx(stream);
    ASSERT_EQ(fx.size(), 1u);
    EXPECT_EQ(fx[0].type, audio::FxType::Echo);
    // What the device takes of the stream, after its effects.
    constexpr std::size_t kFrames = 8192;
    Capture capture;
    capture.samples.resize(kFrames * 2);
    // The low priority puts the capture behind the effects. The buffer has its full size by now,
    // since the routine may run as soon as it is set.
    ASSERT_NE(audio::SetFloatDsp(stream, &CaptureBlock, &capture, -100), 0u);
    // The limit of 500 rounds makes a stream that stops rendering fail the next check instead of
    // hanging the test.
    for (int i = 0; i < 500 && capture.frames.load(std::memory_order_acquire) < kFrames; ++i) audio::Update();
    ASSERT_EQ(capture.frames.load(std::memory_order_acquire), kFrames);

    // The clip's file through the same effects, and without them.
    const std::string file = FilePath(ClipOf(a)->data.FileN);
    // Decoding streams are not played: PullAll draws their samples directly, so the whole clip can
    // be compared at once.
    const audio::Handle wet = AudioLib::StreamCreateFile(false, file, 0, 0, AudioLib::kStreamDecode);
    const audio::Handle dry = AudioLib::StreamCreateFile(false, file, 0, 0, AudioLib::kStreamDecode);
    ApplyOutChannelFX(fxSlot, wet);
    const std::vector<float> expected = PullAll(wet, 88200);
    const std::vector<float> plain = PullAll(dry, 88200);
    // 2000 ms at 44100 Hz are 88,200 stereo frames. The search below relies on this length to stay
    // inside the array.
    ASSERT_EQ(expected.size(), 88200u * 2);
    FreeStreamFXSlot(wet);

    // The capture began where the stream had got to when the routine was set:
    // find that frame, then every captured frame is the processed clip's.
    std::size_t start = expected.size();
    // expected.size() stands for not found, as it lies beyond any frame number. A match needs the
    // left samples of 64 frames in a row. k goes no further than 88,200 - 8192 = 80,008, which
    // leaves room for the full comparison.
    for (std::size_t k = 0; k + kFrames <= 88200 && start == expected.size(); ++k) {
        bool same = true;
        for (std::size_t i = 0; i < 64 && same; ++i)
            same = std::abs(expected[(k + i) * 2] - capture.samples[i * 2]) < 1e-5f;
        if (same) start = k;
    }
    ASSERT_LT(start, expected.size()) << "the captured frames are not the clip's";
    float worst = 0.0f;
    // The search looked at 64 left samples; this covers both channels of all 8192 frames.
    for (std::size_t i = 0; i < kFrames * 2; ++i)
        worst = std::max(worst, std::abs(expected[start * 2 + i] - capture.samples[i]));
    EXPECT_LT(worst, 1e-4f);
    // The effect is heard: the processed clip is not the plain one.
    double diff = 0.0;
    // Takes the root mean square of the difference over the captured stretch. If the effect did
    // nothing, the comparison above would still pass, with both sides equally plain, and this is
    // the check that would fail.
    for (std::size_t i = 0; i < kFrames * 2; ++i) {
        const double d = expected[start * 2 + i] - plain[start * 2 + i];
        diff += d * d;
    }
    EXPECT_GT(std::sqrt(diff / (kFrames * 2)), 0.01);

    // Ended here and not left to TearDown, because the capture routine holds a pointer to the
    // local capture, which is gone once the test returns.
    ed->EndPreview();
    EXPECT_FALSE(Alive(stream));
    ActiveOutDevice = previousDevice;
}

}  // namespace
}  // namespace mvr::test
