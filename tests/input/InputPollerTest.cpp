// The key input poller over a stand-in keyboard library and a loopback MIDI
// keyboard: one key event per call, PC keys first, and the fallback keys.

#include <dlfcn.h>

#include "InputTestSupport.h"
#include "input/InputHandler.h"
#include "input/KeyAccessTable.h"
#include "output/MidiIn_Module.h"
#include "platform/keyboard/DirectInputKeyboard.h"
#include "platform/midi/LoopbackMidi.h"

using namespace mvr;

namespace {

using Events = std::vector<std::pair<int, int>>;  // code, 0 press / 1 release

enum Call { Init, Acquire, Read, UnAcquire, Term };

// The stand-in library, and the calls that steer it.
struct FakeLibrary {
    FakeLibrary() {
        keyboard::SetLibraryFile(kPath);
        handle = ::dlopen(kPath, RTLD_NOW | RTLD_LOCAL);
        key = reinterpret_cast<void (*)(std::int32_t, bool)>(::dlsym(handle, "FakeKeyboard_Key"));
        failReads = reinterpret_cast<void (*)(std::int32_t)>(::dlsym(handle, "FakeKeyboard_FailReads"));
        failInit = reinterpret_cast<void (*)(bool)>(::dlsym(handle, "FakeKeyboard_FailInit"));
        calls = reinterpret_cast<std::int32_t (*)(std::int32_t)>(::dlsym(handle, "FakeKeyboard_Calls"));
        reinterpret_cast<void (*)()>(::dlsym(handle, "FakeKeyboard_Reset"))();
    }
    ~FakeLibrary() { ::dlclose(handle); }
    static constexpr const char* kPath = FAKE_KEYBOARD_LIBRARY;
    void* handle;
    void (*key)(std::int32_t, bool);
    void (*failReads)(std::int32_t);
    void (*failInit)(bool);
    std::int32_t (*calls)(std::int32_t);
};

struct FakeLabels : KeyLabelView {
    // Index: caption, tag.
    std::vector<std::pair<std::string, std::string>> labels;
    std::vector<std::string> log;
    std::int32_t LabelCount() const override { return static_cast<std::int32_t>(labels.size()); }
    std::string LabelCaption(std::int32_t i) const override { return labels[static_cast<std::size_t>(i)].first; }
    std::string LabelTag(std::int32_t i) const override { return labels[static_cast<std::size_t>(i)].second; }
    void ShowKeyMark(std::int32_t i) override { log.push_back("show " + std::to_string(i)); }
    void HideKeyMark(std::int32_t i) override { log.push_back("hide " + std::to_string(i)); }
};

class Poller : public test::InputFixture {
protected:
    void SetUp() override {
        test::InputFixture::SetUp();
        ResetInput();
        ResetMidiIn();
        Global_MidiSetup_InDevice = -1;
    }
    void TearDown() override {
        InputHooks() = InputServices{};  // a test's labels are gone by now
        Input_Stop();
        ResetMidiIn();
        ResetInput();
        test::InputFixture::TearDown();
    }
    // Every event up to two calls in a row that find nothing: the first of them
    // reads the device (or acquires it), the second reports what that read found
    // or reads again.
    Events Poll() {
        Events out;
        std::int32_t mode = -1;
        for (int idle = 0; idle < 2;) {
            const std::int32_t code = Input_GetNextMessage(mode);
            if (code == -1) {
                ++idle;
            } else {
                idle = 0;
                out.emplace_back(code, mode);
            }
        }
        return out;
    }
    FakeLibrary lib;
};

}  // namespace

TEST_F(Poller, KeysAreReportedOnePerCallLowestFirstAndEachReadComesAfterTheLastReport) {
    Input_Open();
    ASSERT_TRUE(DirectInputReady);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(InputDeviceNames[0], "Keyboard");
    EXPECT_EQ(InputDeviceNames[1], "Midi Input");
    ASSERT_TRUE(Input_Start(kInputPCKeyboard));  // acquires and reads at once
    EXPECT_EQ(lib.calls(Acquire), 1);
    EXPECT_EQ(lib.calls(Read), 1);
    lib.key(44, true);
    std::int32_t mode = -1;
    EXPECT_EQ(Input_GetNextMessage(mode), -1);  // this call reads
    EXPECT_EQ(lib.calls(Read), 2);
    EXPECT_EQ(Input_GetNextMessage(mode), 44);
    EXPECT_EQ(mode, 0);
    lib.key(30, true);
    lib.key(87, true);
    EXPECT_EQ(Input_GetNextMessage(mode), -1);
    EXPECT_EQ(Input_GetNextMessage(mode), 30);
    EXPECT_EQ(Input_GetNextMessage(mode), 87);
    EXPECT_EQ(lib.calls(Read), 3);  // no read while changes wait
    EXPECT_EQ(Input_GetNextMessage(mode), -1);
    EXPECT_EQ(lib.calls(Read), 4);
    lib.key(30, false);
    lib.key(87, false);
    lib.key(157, true);
    EXPECT_EQ(Poll(), (Events{{30, 1}, {87, 1}, {157, 0}}));
    // Pressed and released between two reads: never seen.
    lib.key(31, true);
    lib.key(31, false);
    EXPECT_EQ(Poll(), Events{});
    std::array<bool, kKeyMapEntries> held{};
    Input_GetPressedKeys(held);
    EXPECT_TRUE(held[44] && held[157]);
    EXPECT_EQ(std::count(held.begin(), held.end(), true), 2);
}

TEST_F(Poller, AFailedReadKeepsTheLastStatesAndTheDeviceIsAcquiredAgain) {
    Input_Open();
    Input_Start(kInputPCKeyboard);
    lib.key(30, true);
    EXPECT_EQ(Poll(), (Events{{30, 0}}));
    lib.key(30, false);
    lib.failReads(1);
    std::int32_t mode = -1;
    EXPECT_EQ(Input_GetNextMessage(mode), -1);
    EXPECT_FALSE(KeyboardReader().Acquired);
    EXPECT_EQ(lib.calls(UnAcquire), 1);
    EXPECT_EQ(KeyboardReader().GetKeyState(30), 0x80);  // the last good read
    EXPECT_EQ(KeyboardReader().GetKeyState(31), 0);
    EXPECT_EQ(Input_GetNextMessage(mode), -1);  // acquires again
    EXPECT_TRUE(KeyboardReader().Acquired);
    EXPECT_EQ(Poll(), (Events{{30, 1}}));
}

TEST_F(Poller, StoppingReleasesTheDeviceClearsTheStatesAndHidesTheMarks) {
    FakeLabels labels;
    labels.labels = {{"Q", "16"}, {"", "30"}, {"A", "30"}, {"X", "700"}, {"W", "x"}};
    InputHooks().Labels = &labels;
    Input_Open();
    Input_Start(kInputPCKeyboard);
    EXPECT_EQ(KeyboardReader().KeyLabelIndex[16], 0);
    EXPECT_EQ(KeyboardReader().KeyLabelIndex[30], 2);  // the label without a caption is passed over
    lib.key(16, true);
    lib.key(17, true);
    EXPECT_EQ(Poll(), (Events{{16, 0}, {17, 0}}));
    EXPECT_EQ(labels.log, std::vector<std::string>{"show 0"});  // key 17 has no label
    EXPECT_FALSE(Input_AnyKeyDown());
    lib.key(30, true);
    EXPECT_TRUE(Input_AnyKeyDown());  // seen, not yet reported
    EXPECT_EQ(Poll(), (Events{{30, 0}}));
    labels.log.clear();
    Input_Stop();
    EXPECT_EQ(labels.log, (std::vector<std::string>{"hide 0", "hide 1", "hide 2", "hide 3", "hide 4"}));
    EXPECT_FALSE(KeyboardReader().Acquired);
    EXPECT_EQ(KeyboardReader().GetKeyState(16), 0);
    // Keys still held play nothing in the next run until they are pressed again.
    Input_Start(kInputPCKeyboard);
    EXPECT_EQ(Poll(), Events{});
    lib.key(16, false);
    lib.key(17, false);
    EXPECT_EQ(Poll(), Events{});
    lib.key(16, true);
    EXPECT_EQ(Poll(), (Events{{16, 0}}));  // 30 is still held from before
    Input_CloseDevice();
    EXPECT_EQ(lib.calls(Term), 1);
}

// The letter of Ctrl+R or a hot key is still down when the run it started
// takes the keyboard: it must not play, neither while held nor when let go.
TEST_F(Poller, KeysDownWhenTheInputStartsPlayNothingUntilPressedAgain) {
    Input_Open();
    lib.key(19, true);  // R
    lib.key(29, true);  // left Ctrl
    ASSERT_TRUE(Input_Start(kInputPCKeyboard));
    EXPECT_FALSE(Input_AnyKeyDown());  // a run that waits for a key keeps waiting
    EXPECT_EQ(Poll(), Events{});
    lib.key(30, true);  // a key pressed during the run, while R is still held
    EXPECT_TRUE(Input_AnyKeyDown());
    EXPECT_EQ(Poll(), (Events{{30, 0}}));
    lib.key(19, false);
    lib.key(30, false);
    EXPECT_EQ(Poll(), (Events{{30, 1}}));
    lib.key(19, true);  // R again: now it plays
    EXPECT_EQ(Poll(), (Events{{19, 0}}));
    lib.key(19, false);
    lib.key(29, false);
    EXPECT_EQ(Poll(), (Events{{19, 1}}));
}

// A box shown over a run (a warning during a practice) has the keys while it
// waits: a key held into it is let go for the run, and the keys pressed into
// it, or still held when it has gone (the Esc that closed it), play nothing
// until they are pressed again. A box that came and went between two reads
// silences the keys held then alike, and a key the run heard before it keeps
// its release.
TEST_F(Poller, ABoxOverTheRunHasTheKeysAndThoseStillDownWhenItGoesPlayNothing) {
    // The box: while it waits, the run's timer polls the keys.
    struct WaitingBox final : ui::UiSeam {
        std::function<void()> whileShown;
        ui::Answer ShowMessage(const ui::Message&) override {
            whileShown();
            return ui::Answer::OK;
        }
        std::optional<std::string> AskText(const ui::InputRequest&) override { return std::nullopt; }
    } box;
    Input_Open();
    ASSERT_TRUE(Input_Start(kInputPCKeyboard));
    lib.key(16, true);  // Q, playing when the box comes
    EXPECT_EQ(Poll(), (Events{{16, 0}}));
    Events intoTheBox, escIntoTheBox;
    box.whileShown = [&] {
        intoTheBox = Poll();
        lib.key(1, true);  // Esc, the box's
        escIntoTheBox = Poll();
    };
    ui::UiSeam* seam = ui::InstallUi(&box);
    ui::MsgBox("You need to close the Practice window to start recording");
    ui::InstallUi(seam);
    EXPECT_EQ(intoTheBox, (Events{{16, 1}}));
    EXPECT_EQ(escIntoTheBox, Events{});
    EXPECT_EQ(Poll(), Events{}) << "Esc and Q, still down after the box, played";
    lib.key(1, false);
    lib.key(16, false);
    EXPECT_EQ(Poll(), Events{});
    lib.key(1, true);
    EXPECT_EQ(Poll(), (Events{{1, 0}}));

    // A box answered between two reads.
    lib.key(17, true);
    ui::MsgBox("answered at once");
    EXPECT_EQ(Poll(), Events{});
    lib.key(17, false);
    lib.key(1, false);
    EXPECT_EQ(Poll(), (Events{{1, 1}}));
    lib.key(17, true);
    EXPECT_EQ(Poll(), (Events{{17, 0}}));
}

// The Esc that ended a run marks its press as the run's until a window hears
// its release. A run that starts and finds it up ends that mark: the release
// went elsewhere, and the next Esc in a window is a new press. Held, it stays.
TEST_F(Poller, ARunThatStartsWithTheEndingKeyUpEndsItsMark) {
    Input_Open();
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "Esc still held" : "Esc let go");
        MarkRunEndingKey(1);
        lib.key(1, held);
        ASSERT_TRUE(Input_Start(kInputPCKeyboard));
        EXPECT_EQ(RunEndingKey().KeyCode, held ? 1 : -1);
        Input_Stop();
    }
}

TEST_F(Poller, WhenTheStartCannotReadTheKeysTheFirstGoodReadDecidesWhichWereHeld) {
    Input_Open();
    lib.key(19, true);
    lib.failReads(1);
    ASSERT_TRUE(Input_Start(kInputPCKeyboard));
    EXPECT_EQ(lib.calls(Read), 1);
    EXPECT_FALSE(KeyboardReader().Acquired);
    EXPECT_EQ(Poll(), Events{});  // acquires again, then reads R as held
    lib.key(19, false);
    EXPECT_EQ(Poll(), Events{});
    lib.key(19, true);
    EXPECT_EQ(Poll(), (Events{{19, 0}}));
}

TEST_F(Poller, MidiNotesComeAfterThePCKeysInModeOne) {
    midi::LoopbackMidi keyboard{0, 2};
    midi::ScopedBackend use{keyboard};
    Input_Open();
    EXPECT_FALSE(Input_Start(kInputPCAndMidi));  // no MIDI-in device chosen
    Input_Stop();
    Global_MidiSetup_InDevice = 1;
    keyboard.FailOpens(midi::OpenError::Allocated);
    EXPECT_FALSE(Input_Start(kInputPCAndMidi));
    keyboard.FailOpens(midi::OpenError::None);
    EXPECT_FALSE(Input_Start(7));
    ASSERT_TRUE(Input_Start(kInputPCAndMidi));
    EXPECT_TRUE(MidiInOpenedByInput);
    Poll();
    keyboard.Feed(1, {0x90, 60, 100});
    lib.key(30, true);
    EXPECT_TRUE(Input_AnyKeyDown());
    EXPECT_EQ(Poll(), (Events{{30, 0}, {256 + 60, 0}}));
    keyboard.Feed(1, {0x90, 62, 100});
    keyboard.Feed(1, {0x80, 62, 0});  // struck and released between polls
    EXPECT_EQ(Poll(), Events{});
    std::array<bool, kKeyMapEntries> held{};
    Input_GetPressedKeys(held);
    EXPECT_TRUE(held[316]);
    EXPECT_FALSE(held[60]);
    EXPECT_TRUE(held[30]);
    Input_Stop();
    EXPECT_FALSE(MidiInOpenedByInput);
    EXPECT_EQ(keyboard.OpenInPorts(), 0);
}

TEST_F(Poller, WithoutTheLibraryTheFallbackKeysFeedTheStateTable) {
    lib.failInit(true);
    Input_Open();
    EXPECT_FALSE(DirectInputReady);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Error initializing DirectX Keyboard Input\r\nSome keys will be disabled");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
    Input_FallbackKey(123, true);  // F12, down before the run starts: silent
    Input_Start(kInputPCKeyboard);
    Input_FallbackKey(122, true);  // F11
    EXPECT_EQ(Poll(), (Events{{87, 0}}));
    Input_FallbackKey(122, false);
    Input_FallbackKey(123, false);
    Input_FallbackKey(186, true);  // ';' is not one of them
    EXPECT_EQ(Poll(), (Events{{87, 1}}));
    Input_FallbackKey(123, true);
    EXPECT_EQ(Poll(), (Events{{88, 0}}));
    Input_Stop();
    Input_CloseDevice();
    // After the failed opening the library is never called again.
    for (Call c : {Acquire, Read, UnAcquire, Term}) EXPECT_EQ(lib.calls(c), 0) << c;

    struct Case {
        int vk, code;
    };
    const Case table[] = {{27, 1},  {112, 59}, {121, 68}, {122, 87}, {123, 88}, {'1', 2},  {'9', 10}, {'0', 11},
                          {'Q', 16}, {'P', 25}, {'A', 30}, {'L', 38}, {'Z', 44}, {'M', 50}, {'C', 46}, {'Y', 21},
                          {186, 0},  {32, 0},   {13, 0},   {'a', 0},  {124, 0},  {-1, 0}};
    for (const Case& c : table) EXPECT_EQ(FallbackKeyCode(c.vk), c.code) << c.vk;
}

TEST_F(Poller, WithTheLibraryInUseTheFallbackKeysAreIgnored) {
    Input_Open();
    Input_Start(kInputPCKeyboard);
    Input_FallbackKey('A', true);
    EXPECT_EQ(KeyboardReader().GetKeyState(30), 0);
    EXPECT_EQ(KeyboardClass::GetKeyEventI(88), 88);
    EXPECT_EQ(KeyboardClass::GetKeyEventI(316), 0);
}

TEST(PollerLibrary, AMissingLibraryIsAFailedOpening) {
    if (keyboard::LibraryLoaded()) GTEST_SKIP() << "a library was loaded earlier in this process";
    test::RecordingUi ui;
    ResetInput();
    keyboard::SetLibraryFile("/nonexistent/libmvrDInput.so");
    Input_Open();
    EXPECT_FALSE(DirectInputReady);
    EXPECT_FALSE(keyboard::LibraryLoaded());
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Error initializing DirectX Keyboard Input\r\nSome keys will be disabled"});
    EXPECT_EQ(keyboard::DI_Acquire(), 0);
    EXPECT_EQ(keyboard::DI_UnAcquire(), 0);
    keyboard::DI_Term();
}
