// The program's side of the melvora library: the library loaded by name, its
// exports bound at their first call, the host calls handed over; an instrument
// played through the engine's "no sound" device; faults reported on the main
// thread; the event player's instrument sink.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/eventplayer/InstrumentSink.h"
#include "platform/vst/Melvora.h"
#include "platform/vst/PluginHost.h"
#include "platform/vst/plugins/PluginAccess.h"
#include "support/RecordingUi.h"
#include "support/Sanitizers.h"
#include "support/TempDir.h"

namespace mvr::test {
namespace {

using Midi = std::vector<std::vector<int>>;

// Reads back the MIDI messages the test instrument received. The count returned is in messages of
// three bytes, with room for 256; a program change has 0 as its third byte.
Midi SineMidi(vst::PluginHandle h) {
    vst::PluginInfo info;
    vst::GetInfo(h, info);
    std::vector<unsigned char> bytes(3 * 256);
    const int n = PluginCall<int(vst::AEffect*, unsigned char*, int)>("mvr_sine", "mvrtest_MidiBytes")(
        info.aeffect, bytes.data(), static_cast<int>(bytes.size()));
    Midi out;
    for (int i = 0; i < n; ++i) out.push_back({bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]});
    return out;
}

// The program creates the instruments and the library is then told of them, so the fixture has to
// undo both sides in the right order.
class MelvoraBinding : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the first library call, as that call is what loads the file.
        melvora::SetLibraryFile(MELVORA_LIBRARY);
        ASSERT_TRUE(audio::Init(audio::kNoSoundDevice, 44100, 0));
    }
    void TearDown() override {
        // The library goes first, while the instruments it was told of still exist; then the
        // instruments, and the engine they belong to last.
        melvora::VST_FreeDLL();
        for (vst::PluginHandle h : loaded_) vst::FreeInstrument(h);
        audio::Free();
    }
    // Creates the instrument in the program's host, then registers it with the library, which
    // answers with a negative number on failure. The handle is noted in loaded_ so that TearDown
    // frees it.
    vst::PluginHandle LoadRegistered(const char* plugin) {
        const vst::PluginHandle h = vst::CreateInstrument(44100, 2, TestPluginFile(plugin), audio::kStreamDecode);
        EXPECT_NE(h, 0u);
        loaded_.push_back(h);
        EXPECT_GE(melvora::VST_InitForDecode(h), 0);
        return h;
    }
    // The instrument's wrapper stream, as the program makes it.
    static audio::Handle Wrapper(vst::PluginHandle h, std::uint32_t flags) {
        audio::StreamProc proc = melvora::VST_GetStreamProcAddress();
        EXPECT_NE(proc, nullptr);
        // The stream's user pointer carries the instrument handle itself, not an address, so
        // nothing has to be kept alive for it.
        return audio::CreateCallbackStream(44100, 2, flags, proc, reinterpret_cast<void*>(std::uintptr_t{h}));
    }
    std::vector<vst::PluginHandle> loaded_;
};

// Uses no fixture, since MelvoraBinding would point to the real library. It needs a process in
// which the library has not been loaded yet.
TEST(MelvoraWithoutLibrary, EveryCallGivesItsFailureValue) {
    if (melvora::LibraryLoaded()) GTEST_SKIP() << "the library was loaded by an earlier test of this process";
    TempDir dir;
    // The directory is new and empty, so loading fails and each call has to fall back to its
    // failure value.
    melvora::SetLibraryFile(dir / "libmelvora.so");
    EXPECT_EQ(melvora::VST_InitForDecode(1), -1);
    EXPECT_EQ(melvora::BASS_VST2_ProcessEvent(1, 0, 1, 60, 0), -1);
    EXPECT_EQ(melvora::get_GetLevelDSP_memaddress(), nullptr);
    EXPECT_EQ(melvora::VST_GetStreamProcAddress(), nullptr);
    // Unequal values other than 0 make it visible that a failed call leaves both outputs
    // untouched.
    std::int32_t left = 7, right = 8;
    melvora::GetRMSLevel(1, left, right);
    EXPECT_EQ(left, 7);
    EXPECT_EQ(right, 8);
    std::uint32_t handle = 0;
    vst::Fault fault;
    bool atEvents = false;
    EXPECT_FALSE(melvora::TakePluginFault(handle, fault, atEvents));
    EXPECT_FALSE(melvora::LibraryLoaded());
}

TEST_F(MelvoraBinding, TheLibraryIsFoundBesideTheProgramByDefault) {
    melvora::SetLibraryFile("");
    // Only the file name is compared, because the directory depends on where the test program
    // lies.
    EXPECT_EQ(melvora::LibraryFile().substr(melvora::LibraryFile().rfind('/') + 1), "libmelvora.so");
    melvora::SetLibraryFile(MELVORA_LIBRARY);
    ASSERT_NE(melvora::get_GetLevelDSP_memaddress(), nullptr);
    EXPECT_TRUE(melvora::LibraryLoaded());
    // Both start at 0, so the values below can only come from the library; an unbound call would
    // have left them alone.
    std::int32_t left = 0, right = 0;
    melvora::GetRMSLevel(0x1234, left, right);
    EXPECT_EQ(left, 51);
    EXPECT_EQ(right, 50);
}

// Runs in real time: the device pulls the mixer, the mixer pulls the wrapper, and the wrapper's
// callback renders the instrument. The test waits on the count of captured frames, so the sections
// it examines are measured in sound rather than in sleep time.
TEST_F(MelvoraBinding, TheSineInstrumentPlaysItsNoteThroughTheNoSoundDevice) {
    const vst::PluginHandle h = LoadRegistered("mvr_sine");
    // A decoding stream, since the mixer pulls its data; the mixer itself has no such flag and is
    // played by the device.
    const audio::Handle wrapper = Wrapper(h, audio::kStreamDecode);
    const audio::Handle mixer = audio::CreateMixer(44100, 2, 0);
    ASSERT_TRUE(audio::MixerAddSource(mixer, wrapper));
    ASSERT_TRUE(audio::Play(wrapper, false));

    // What the device plays, taken from the mixer as it renders.
    struct Capture {
        // Four seconds of the left channel, allocated beforehand so that the audio callback never
        // has to grow it. Frames beyond that are dropped.
        std::vector<std::int16_t> left = std::vector<std::int16_t>(44100 * 4);
        std::atomic<std::size_t> count{0};
    } capture;
    // The data is 16-bit stereo, four bytes a frame, with the left sample first.
    const audio::DspProc take = [](audio::Handle, audio::Handle, void* buffer, std::uint32_t bytes, void* user) {
        auto& c = *static_cast<Capture*>(user);
        const auto* s = static_cast<const std::int16_t*>(buffer);
        std::size_t n = c.count.load();
        for (std::uint32_t f = 0; f < bytes / 4 && n < c.left.size(); ++f) c.left[n++] = s[2 * f];
        // Stored after the samples are written, so a reader that sees the new count can read
        // everything below it while the device goes on playing.
        c.count.store(n);
    };
    ASSERT_NE(audio::SetDsp(mixer, take, &capture, 0), 0u);
    ASSERT_TRUE(audio::Play(mixer, false));

    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Marks the last frame known to precede the note; the silence check runs up to here.
    const std::size_t onset = capture.count.load();
    // The note is in the low byte and the velocity in the next: 69 + 127 * 256 is 0x7F45. The
    // note-off further down is the same note with velocity 0.
    ASSERT_EQ(melvora::BASS_VST2_ProcessEvent(h, 0, 1, 69 + 127 * 256, 0), 1);  // A4, 440 Hz
    while (capture.count.load() < onset + 44100 / 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(melvora::BASS_VST2_ProcessEvent(h, 0, 1, 69, 0), 1);
    const std::size_t release = capture.count.load();
    while (capture.count.load() < release + 44100 / 4) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // No more samples are added from here on, and the analysis works on a finished recording.
    audio::Stop(mixer);

    // Before the note: silence. During it: a sine of 440 Hz at half of full scale
    // (velocity 127), found by its rising zero crossings.
    for (std::size_t i = 0; i < onset; ++i) ASSERT_EQ(capture.left[i], 0) << i;
    // The instrument starts somewhat after `onset`, because the device has already rendered ahead
    // or is in the middle of a block.
    std::size_t start = onset;
    while (start < release && capture.left[start] == 0) ++start;
    ASSERT_LT(start - onset, 44100u / 10) << "the note starts within the device's buffering";
    // Examines 11025 frames. Even with the latest start allowed, 4410 frames after the onset, this
    // ends before the release, which is at least 22050 frames after it.
    const std::size_t end = start + 44100 / 4;
    ASSERT_LT(end, release);
    int crossings = 0;
    std::int16_t peak = 0;
    for (std::size_t i = start + 1; i < end; ++i) {
        // Counts one crossing per period, so 440 Hz over 0.25 s gives 110; the tolerance allows
        // for a period cut off at either end.
        if (capture.left[i - 1] < 0 && capture.left[i] >= 0) ++crossings;
        peak = std::max(peak, capture.left[i]);
    }
    EXPECT_NEAR(crossings, 110, 2) << "440 Hz over a quarter of a second";
    // Half of 32767 is 16383.
    EXPECT_NEAR(peak, 16383, 200);
    // After the note-off (and the device's buffering), silence again.
    for (std::size_t i = release + 44100 / 8; i < release + 44100 / 4; ++i) ASSERT_EQ(capture.left[i], 0) << i;

    // The mixer goes before its source, and before `capture`, which its callback points to, leaves
    // the scope.
    audio::FreeStream(mixer);
    audio::FreeStream(wrapper);
}

TEST_F(MelvoraBinding, AFaultTakingEventsIsTakenOnTheMainThreadOnce) {
    // An abort is provoked where this build can catch it, otherwise an access violation; the fault
    // kind expected below follows the same choice.
    ScopedEnv mode("MVR_FAULTY_MODE", std::string(kAbortIsCatchable ? "events-abort" : "events"));
    const vst::PluginHandle h = vst::CreateInstrument(44100, 2, TestPluginFile("mvr_faulty"), audio::kStreamDecode);
    ASSERT_NE(h, 0u);
    loaded_.push_back(h);
    ASSERT_GE(melvora::VST_InitForDecode(h), 0);
    const audio::Handle wrapper = Wrapper(h, audio::kStreamDecode);
    // Succeeds because the event is only queued; the plug-in fails when the next render hands it
    // over.
    ASSERT_EQ(melvora::BASS_VST2_ProcessEvent(h, 0, 1, 60 + 256, 0), 1);
    // Filled with a pattern, so zeros afterwards prove that silence was written and the buffer was
    // not merely left alone. 2048 samples are the 4096 bytes requested.
    std::vector<std::int16_t> buffer(2048, 0x5555);
    ASSERT_EQ(audio::GetData(wrapper, buffer.data(), 4096), 4096);
    EXPECT_EQ(buffer, std::vector<std::int16_t>(2048, 0)) << "the instrument is silent after its fault";

    std::uint32_t handle = 0;
    vst::Fault fault;
    bool atEvents = false;
    // The fault happened while rendering and waits in the library until someone asks for it;
    // asking hands it over and clears it.
    ASSERT_TRUE(melvora::TakePluginFault(handle, fault, atEvents));
    EXPECT_EQ(handle, h);
    EXPECT_STREQ(vst::FaultKind(fault), kAbortIsCatchable ? "abort" : "access violation");
    // Tells a fault while taking events from one while processing sound.
    EXPECT_TRUE(atEvents);
    EXPECT_FALSE(melvora::TakePluginFault(handle, fault, atEvents)) << "taken once";
    // A fault in the middle of the event hand-over must not leave the queue locked, or this call
    // would hang.
    EXPECT_EQ(melvora::BASS_VST2_ProcessEvent(h, 0, 1, 60 + 256, 0), 1) << "the lock is free";
    audio::FreeStream(wrapper);
}

// The fault guard's handler reads nothing the loader would have to make for it:
// with the library loaded (its handler then sits over the program's), a thread
// whose first guarded call faults is caught by either module's guard, and the
// library's guard state already exists on a thread that never touched it.
TEST_F(MelvoraBinding, AFreshThreadsFirstGuardedCallThatFaultsIsCaughtWithTheLibraryLoaded) {
    // Here the plug-in fails while processing sound, so a plain request for data is enough to set
    // it off.
    ScopedEnv mode("MVR_FAULTY_MODE", std::string("process"));
    // One instance is rendered by the program's host and the other by the library, so each
    // module's guard has a fault of its own to catch.
    const vst::PluginHandle viaHost = vst::CreateInstrument(44100, 2, TestPluginFile("mvr_faulty"), audio::kStreamDecode);
    const vst::PluginHandle viaLibrary = LoadRegistered("mvr_faulty");  // the library's guard is in place
    ASSERT_NE(viaHost, 0u);
    loaded_.push_back(viaHost);
    vst::PluginInfo info;
    ASSERT_TRUE(vst::GetInfo(viaHost, info));

    // RTLD_NOLOAD only finds a library that is already loaded, which also confirms that it is. The
    // extra reference is dropped again below.
    void* library = ::dlopen(MELVORA_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    void* guardState = nullptr;
    // dlinfo reports the calling thread's block of the library's thread-local data, or null if
    // none has been made yet. It therefore has to run on a new thread that has not touched the
    // library.
    std::thread([&] { ::dlinfo(library, RTLD_DI_TLS_DATA, &guardState); }).join();
    ::dlclose(library);
    EXPECT_NE(guardState, nullptr) << "the library's guard state would be made by the loader on the thread's first touch";

    const std::uint64_t caught = vst::CaughtFaults();
    std::vector<std::int16_t> fromHost(64, 0x5555);
    std::vector<std::int16_t> fromLibrary(64, 0x5555);
    // Each render gets a new thread, so its first guarded call is the one that faults. 64 samples
    // are 128 bytes.
    std::thread([&] { audio::GetData(info.channelHandle, fromHost.data(), 128); }).join();
    std::thread([&] { melvora::VST_GetData(viaLibrary, 128, fromLibrary.data(), 0); }).join();
    EXPECT_EQ(fromHost, std::vector<std::int16_t>(64, 0));
    EXPECT_EQ(fromLibrary, std::vector<std::int16_t>(64, 0));
    // Only one more, although two faults occurred: the library's is not in the program's count and
    // is fetched through TakePluginFault.
    EXPECT_EQ(vst::CaughtFaults(), caught + 1) << "the program's guard caught its own";
    EXPECT_TRUE(vst::GetFault(viaHost));
    std::uint32_t handle = 0;
    vst::Fault fault;
    bool atEvents = false;
    ASSERT_TRUE(melvora::TakePluginFault(handle, fault, atEvents)) << "the library's guard caught its own";
    // The library names its own instrument, not the one that failed in the program's host.
    EXPECT_EQ(handle, viaLibrary);
}

// Goes from the sink through the library to the bytes the plug-in received, and checks their
// content and order.
TEST_F(MelvoraBinding, ThePlayersInstrumentSinkQueuesNotesAndPrograms) {
    const vst::PluginHandle h = LoadRegistered("mvr_sine");
    corvane::InstrumentSink sink;
    // The 5 is the MIDI channel, seen again in the low half of the status bytes 0xC5 and 0x95.
    const corvane::SinkTarget target{h, 5};
    corvane::SinkEvent on;
    on.kind = corvane::SinkEvent::Kind::NoteOn;
    on.note = 64;
    on.velocity = 90;
    // Copies the velocity of 90 along with the note; the note-off still reaches the plug-in with
    // velocity 0.
    corvane::SinkEvent off = on;
    off.kind = corvane::SinkEvent::Kind::NoteOff;
    corvane::SinkEvent patch;
    patch.kind = corvane::SinkEvent::Kind::Patch;
    patch.program = 33;
    patch.bank = 2;
    sink.Deliver(target, patch, 0);
    sink.Deliver(target, on, 0);
    sink.Deliver(target, off, 0);
    sink.Deliver(corvane::SinkTarget{0, 5}, on, 0);  // no instrument: nothing

    const audio::Handle wrapper = Wrapper(h, audio::kStreamDecode);
    std::vector<std::int16_t> buffer(2048);
    // Delivering only queues the events. One render is needed before the plug-in has received them
    // and can report them.
    audio::GetData(wrapper, buffer.data(), 4096);
    // Three messages for four deliveries, since the one without an instrument left no trace. The
    // bank number does not show up among them.
    EXPECT_EQ(SineMidi(h), (Midi{{0xC5, 33, 0}, {0x95, 64, 90}, {0x95, 64, 0}}));
    audio::FreeStream(wrapper);
}

}  // namespace
}  // namespace mvr::test
