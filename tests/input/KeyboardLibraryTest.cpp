// The keyboard library mvrDInput through the program's binding, with real key
// presses on a private X server, and the poller on top of it.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "input/InputHandler.h"
#include "libs/mvrDInput/KeyCodeTable.h"
#include "platform/keyboard/DirectInputKeyboard.h"
#include "support/PrivateXServer.h"
#include "support/RecordingUi.h"
#include "support/TempDir.h"

// Last: the X headers define plain names as macros.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

using namespace mvr;

namespace {

constexpr std::int32_t kBackgroundFlags = keyboard::kNonExclusive | keyboard::kBackground;  // 10
// The foreground level depends on a window's focus, so opening with window 0 is refused at this
// level.
constexpr std::int32_t kForegroundFlags = keyboard::kNonExclusive | 0x4;

using States = std::array<std::uint8_t, 256>;

// The codes of the keys the library reports down.
std::vector<int> Down() {
    // The buffer starts with 0x55, which is neither up (0) nor down (0x80), so a byte the library
    // failed to write is caught. The codes are collected in ascending order, whatever the order in
    // which the keys were pressed.
    States s;
    s.fill(0x55);
    EXPECT_EQ(keyboard::DI_GetDeviceState(s.data()), 1);
    std::vector<int> down;
    for (int k = 0; k < 256; ++k) {
        EXPECT_TRUE(s[static_cast<std::size_t>(k)] == 0 || s[static_cast<std::size_t>(k)] == 0x80) << k;
        if (s[static_cast<std::size_t>(k)] == 0x80) down.push_back(k);
    }
    return down;
}

// Starts a separate X server for each test, so keys pressed on the desktop do not disturb it.
// TearDown closes the device while that server still runs. It is also reached after a skipped
// SetUp, so closing must work with nothing open.
class OnXServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::PrivateXServer::Available()) GTEST_SKIP() << "Xvfb is not installed";
        server = std::make_unique<test::PrivateXServer>();
        ASSERT_TRUE(server->Running());
        keyboard::SetLibraryFile(MVRDINPUT_LIBRARY);
    }
    void TearDown() override {
        keyboard::DI_Term();
        server.reset();
    }
    std::unique_ptr<test::PrivateXServer> server;
};

}  // namespace

// The library file loads without a display; it is the opening that fails. Acquiring and reading
// then return 0 and change nothing, while releasing still counts as a success.
TEST(KeyboardLibrary, WithoutAnXServerNothingOpens) {
    test::ScopedEnv noDisplay("DISPLAY", std::nullopt);
    keyboard::SetLibraryFile(MVRDINPUT_LIBRARY);
    keyboard::DI_Term();  // before any opening: nothing
    keyboard::DI_Term();
    EXPECT_EQ(keyboard::DI_Init(0, 0, kBackgroundFlags), 0);
    EXPECT_TRUE(keyboard::LibraryLoaded());
    States s{};
    EXPECT_EQ(keyboard::DI_Acquire(), 0);
    EXPECT_EQ(keyboard::DI_GetDeviceState(s.data()), 0);
    EXPECT_EQ(keyboard::DI_UnAcquire(), 1);
    keyboard::DI_Term();
}

// Reading needs both steps, opening and acquiring, and fails again after the release. Keys of the
// extended group have their base code plus 128: right Ctrl is 29 + 128 = 157, and Up is 72 + 128 =
// 200.
TEST_F(OnXServer, KeysReadAsTheirScanCodesWhileAcquired) {
    ASSERT_EQ(keyboard::DI_Init(0, 0, kBackgroundFlags), 1);
    States s{};
    EXPECT_EQ(keyboard::DI_GetDeviceState(s.data()), 0);  // open, not acquired
    ASSERT_EQ(keyboard::DI_Acquire(), 1);
    EXPECT_EQ(keyboard::DI_Acquire(), 1);  // already acquired: still a success
    EXPECT_EQ(Down(), std::vector<int>{});

    struct Case {
        unsigned long keysym;
        int code;
    };
    const Case cases[] = {{XK_a, 30},       {XK_F11, 87},       {XK_Escape, 1},  {XK_Control_R, 29 + 128},
                          {XK_space, 57},   {XK_1, 2},          {XK_F1, 59},     {XK_F12, 88},
                          {XK_Up, 200},     {XK_KP_Enter, 156}, {XK_Delete, 211}, {XK_Alt_R, 184}};
    for (const Case& c : cases) {
        ASSERT_TRUE(server->Key(c.keysym, true)) << c.code;
        EXPECT_EQ(Down(), std::vector<int>{c.code}) << c.code;
        server->Key(c.keysym, false);
        // The empty list after the release shows that no key stays down into the next case.
        EXPECT_EQ(Down(), std::vector<int>{}) << c.code;
    }
    server->Key(XK_z, true);
    server->Key(XK_a, true);
    // Z was pressed first, but the list is ordered by code, so A (30) precedes Z (44).
    EXPECT_EQ(Down(), (std::vector<int>{30, 44}));
    server->Key(XK_a, false);
    server->Key(XK_z, false);

    EXPECT_EQ(keyboard::DI_UnAcquire(), 1);
    EXPECT_EQ(keyboard::DI_GetDeviceState(s.data()), 0);
    keyboard::DI_Term();
    EXPECT_EQ(keyboard::DI_Acquire(), 0);
    keyboard::DI_Term();  // twice: nothing
}

// Each table entry is searched among the names the server gives its keys, and a match must carry
// the same key code. Both lookups in the library, by name and by number, thus lead to the same
// key.
TEST_F(OnXServer, TheKeyTablesNamesAndKeyCodesAgreeWithTheServers) {
    // The server names its keys; the table's second column is the key code that
    // serves when a server gives no names, and must be the one an evdev server
    // (as this one) gives the same key.
    Display* d = server->Connection();
    XkbDescPtr desc = XkbGetMap(d, 0, XkbUseCoreKbd);
    ASSERT_NE(desc, nullptr);
    ASSERT_EQ(XkbGetNames(d, XkbKeyNamesMask, desc), Success);
    std::size_t count = 0, found = 0;
    const dinput::KeyCodeEntry* entries = dinput::KeyCodeEntries(count);
    for (std::size_t i = 0; i < count; ++i) {
        for (int code = desc->min_key_code; code <= desc->max_key_code; ++code) {
            // A name of the full four characters has no terminating zero, so its length has to be
            // limited explicitly.
            const std::string name(desc->names->keys[code].name, strnlen(desc->names->keys[code].name, XkbKeyNameLength));
            if (name != entries[i].xkbName) continue;
            EXPECT_EQ(code, entries[i].evdevKeyCode) << name;
            ++found;
        }
    }
    XkbFreeKeyboard(desc, 0, True);
    EXPECT_GE(found, count - 2);  // a server may lack a rare key or two
    // The view includes a trailing zero, as a padded name would, and the lookup still finds the A
    // key.
    EXPECT_EQ(dinput::ScanCodeOfName(std::string_view("AC01\0", 5)), 30);
    EXPECT_EQ(dinput::ScanCodeOfEvdevKeyCode(105), 157);
}

// Exactly one of 1 and 2 and one of 4 and 8 would make a complete level. The list has none, both
// of a pair, half a level, exclusive with background, and foreground without a window.
TEST_F(OnXServer, CooperativeLevelsOtherThanTheKeyboardsAreRefused) {
    for (std::int32_t flags : {0, 1 | 2 | 8, 1 | 8, 2, 2 | 4 | 8, kForegroundFlags}) {
        EXPECT_EQ(keyboard::DI_Init(0, 0, flags), 0) << flags;  // foreground needs a window
        EXPECT_EQ(keyboard::DI_Acquire(), 0) << flags;
    }
    EXPECT_EQ(keyboard::DI_Init(0, 0, 1 | 4), 0);  // exclusive, and no window
    // An unknown window has to come back as a plain 0. By default Xlib ends the process on such an
    // error.
    EXPECT_EQ(keyboard::DI_Init(0x7fff0000, 0, kForegroundFlags), 0);  // no such window
}

TEST_F(OnXServer, AForegroundDeviceIsLostWithTheFocus) {
    Display* d = server->Connection();
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 100, 100, 0, 0, 0);
    // The event mask is set before mapping so that MapNotify cannot be missed. The wait is needed
    // because X refuses the focus to a window that is not yet viewable.
    XSelectInput(d, w, StructureNotifyMask);
    XMapWindow(d, w);
    XEvent e;
    do XWindowEvent(d, w, StructureNotifyMask, &e);
    while (e.type != MapNotify);
    XSetInputFocus(d, w, RevertToNone, CurrentTime);
    // The library may not share this connection, and the server gives no order between
    // connections. XSync makes sure the focus has moved before the library asks about it.
    XSync(d, False);

    ASSERT_EQ(keyboard::DI_Init(static_cast<std::int32_t>(w), 0, kForegroundFlags), 1);
    ASSERT_EQ(keyboard::DI_Acquire(), 1);
    EXPECT_EQ(Down(), std::vector<int>{});
    XSetInputFocus(d, PointerRoot, RevertToNone, CurrentTime);
    XSync(d, False);
    States s{};
    EXPECT_EQ(keyboard::DI_GetDeviceState(s.data()), 0);
    // Losing the focus ends the acquisition, and it cannot be regained until the window has the
    // focus again. Even then the caller has to acquire anew.
    EXPECT_EQ(keyboard::DI_Acquire(), 0);
    XSetInputFocus(d, w, RevertToNone, CurrentTime);
    XSync(d, False);
    EXPECT_EQ(keyboard::DI_Acquire(), 1);
    EXPECT_EQ(Down(), std::vector<int>{});
    keyboard::DI_Term();
    XDestroyWindow(d, w);
}

// A call with nothing queued reads the keyboard, queues the changes and returns -1; the following
// calls hand them out one by one. Mode 0 is a press and 1 a release.
TEST_F(OnXServer, ThePollerReportsRealKeyPressesOneAtATime) {
    test::RecordingUi ui;
    ResetInput();
    Input_Open();
    ASSERT_TRUE(DirectInputReady);
    EXPECT_TRUE(ui.messages.empty());
    server->Key(XK_z, true);  // held before the run: it plays nothing
    ASSERT_TRUE(Input_Start(kInputPCKeyboard));
    server->Key(XK_q, true);
    std::int32_t mode = -1;
    EXPECT_EQ(Input_GetNextMessage(mode), -1);  // reads
    EXPECT_EQ(Input_GetNextMessage(mode), 16);
    EXPECT_EQ(mode, 0);
    server->Key(XK_m, true);
    server->Key(XK_Escape, true);
    server->Key(XK_q, false);
    server->Key(XK_z, false);
    EXPECT_EQ(Input_GetNextMessage(mode), -1);
    std::vector<std::pair<int, int>> events;
    for (std::int32_t code; (code = Input_GetNextMessage(mode)) != -1;) events.emplace_back(code, mode);
    // The changes come out by code and not by time: Escape (1) precedes M (50), which was pressed
    // earlier. Z is missing even though it was released, because it was already down when the run
    // started.
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{1, 0}, {16, 1}, {50, 0}}));
    server->Key(XK_m, false);
    server->Key(XK_Escape, false);
    Input_Stop();
    Input_CloseDevice();
}
