// The WMA encoder: an ASF file written by the WMA codec module (wma/WmaCodec.h),
// which is loaded on the first WMA export. A program that never exports WMA never
// maps FFmpeg and its libraries; a module that cannot be loaded is a missing codec.

#include <dlfcn.h>

#include <atomic>
#include <mutex>

#include "platform/audio/FileEncoders.h"
#include "platform/audio/wma/WmaCodec.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"

namespace mvr::audio {
namespace {

constexpr const char* kModuleName = "libmelvora_wma.so";

// Every pointer stays null until LoadCodec fills it. Only a complete table is handed out, so
// WmaFileEncoder calls through it without testing any pointer.
struct Codec {
    MvrWmaAvailableFn* available = nullptr;
    MvrWmaOpenFn* open = nullptr;
    MvrWmaWriteFn* write = nullptr;
    MvrWmaDelayFn* delay = nullptr;
    MvrWmaFinishFn* finish = nullptr;
    MvrWmaFreeFn* free = nullptr;
};

// The module beside the program, else (a test or benchmark program elsewhere in
// the build tree) the one this build made. Loaded once and kept; nullptr when
// neither loads or one of its calls is missing.
const Codec* LoadCodec() {
    // Threads that arrive during the first load wait in call_once until it is over. A load that
    // fails returns normally from the lambda, so it counts as done: it is not tried again, and
    // later calls return nullptr as well.
    static std::once_flag once;
    static Codec codec;
    static std::atomic<bool> loaded{false};
    std::call_once(once, [] {
        // RTLD_NOW resolves the module's symbols here, so an unresolved function makes the load
        // fail instead of breaking an export halfway. RTLD_LOCAL keeps its symbols out of the
        // lookup of libraries loaded later.
        void* lib = ::dlopen(fs::Join(fs::ProgramFolder(), kModuleName).c_str(), RTLD_NOW | RTLD_LOCAL);
#ifdef MELVORA_WMA_MODULE
        if (lib == nullptr) lib = ::dlopen(MELVORA_WMA_MODULE, RTLD_NOW | RTLD_LOCAL);
#endif
        if (lib == nullptr) return;
        codec.available = reinterpret_cast<MvrWmaAvailableFn*>(::dlsym(lib, "mvrwma_Available"));
        codec.open = reinterpret_cast<MvrWmaOpenFn*>(::dlsym(lib, "mvrwma_Open"));
        codec.write = reinterpret_cast<MvrWmaWriteFn*>(::dlsym(lib, "mvrwma_Write"));
        codec.delay = reinterpret_cast<MvrWmaDelayFn*>(::dlsym(lib, "mvrwma_Delay"));
        codec.finish = reinterpret_cast<MvrWmaFinishFn*>(::dlsym(lib, "mvrwma_Finish"));
        codec.free = reinterpret_cast<MvrWmaFreeFn*>(::dlsym(lib, "mvrwma_Free"));
        loaded.store(codec.available != nullptr && codec.open != nullptr && codec.write != nullptr &&
                     codec.delay != nullptr && codec.finish != nullptr && codec.free != nullptr);
    });
    return loaded.load() ? &codec : nullptr;
}

// Any result without a case of its own becomes NoCodec.
ErrorCode FromResult(int result) {
    switch (result) {
        case kMvrWmaOk: return ErrorCode::None;
        case kMvrWmaNotAvailable: return ErrorCode::NotAvailable;
        case kMvrWmaFileCreate: return ErrorCode::FileCreate;
        case kMvrWmaOutOfMemory: return ErrorCode::OutOfMemory;
        default: return ErrorCode::NoCodec;
    }
}

class WmaFileEncoder final : public FileEncoder {
public:
    explicit WmaFileEncoder(const Codec& codec) : codec_(codec) {}
    ~WmaFileEncoder() override {
        // Reached with an encoder only when Finish was not called, since Finish frees it and
        // clears the pointer.
        if (encoder_ != nullptr) codec_.free(encoder_);
    }

    ErrorCode Open(const std::string& path, std::uint32_t rate, std::uint32_t chans, std::uint32_t bitrate) {
        chans_ = chans;
        // The codec and the arguments are checked before the file is opened, so a refused request
        // creates no file.
        if (codec_.available() == 0) return ErrorCode::NoCodec;
        if (chans < 1 || chans > 2 || rate == 0 || bitrate == 0) return ErrorCode::NotAvailable;
        if (!file_.Open(path, nullptr, fs::TargetName::AsGiven)) return ErrorCode::FileCreate;
        // Starting from a failure code means an open that returns no encoder and leaves the result
        // alone is still reported. The return below also turns a contradictory kMvrWmaOk into
        // NoCodec, so a null encoder never comes back as None.
        int result = kMvrWmaNoCodec;
        encoder_ = codec_.open(file_.TempPath().c_str(), rate, chans, bitrate, &result);
        return encoder_ != nullptr ? ErrorCode::None : FromResult(result == kMvrWmaOk ? kMvrWmaNoCodec : result);
    }

    bool Write(const void* samples, std::uint32_t lengthBytes) override {
        // While paused, samples are dropped but reported as written, so the caller carries on and
        // the file simply lacks them.
        if (Paused.load(std::memory_order_relaxed)) return true;
        if (failed_ || finished_) return false;
        // Samples are 16-bit, so a frame is 2 * chans_ bytes: 4098 bytes of stereo give 1024
        // frames, and the odd 2 bytes at the end are dropped.
        const std::size_t frames = lengthBytes / (2 * chans_);
        // A failed write is remembered: later writes are refused and Finish discards the file.
        if (codec_.write(encoder_, static_cast<const std::int16_t*>(samples), frames) == 0) failed_ = true;
        return !failed_;
    }

    // Finish clears the encoder, so the delay has to be asked for before it; afterwards this gives
    // 0.
    std::int64_t DelayFrames() const override { return encoder_ != nullptr ? codec_.delay(encoder_) : 0; }

    bool Finish() override {
        if (finished_) return !failed_;
        // Set before the work, so a repeated call touches neither the codec nor the file again.
        finished_ = true;
        if (codec_.finish(encoder_) == 0) failed_ = true;
        // The codec is finished and freed before the file is discarded or committed, because it
        // writes to the temporary path by itself.
        codec_.free(encoder_);
        encoder_ = nullptr;
        if (failed_) {
            file_.Discard();
            return false;
        }
        return file_.Commit();
    }

private:
    // Refers to the static table in LoadCodec, which outlives the encoders.
    const Codec& codec_;
    fs::PendingFile file_;
    MvrWmaEncoder* encoder_ = nullptr;
    std::uint32_t chans_ = 2;
    bool failed_ = false;
    bool finished_ = false;
};

}  // namespace

std::unique_ptr<FileEncoder> CreateWmaFileEncoder(const std::string& path, std::uint32_t rate, std::uint32_t chans,
                                                  std::uint32_t bitrate, ErrorCode& why) {
    const Codec* codec = LoadCodec();
    if (codec == nullptr) {
        why = ErrorCode::NoCodec;
        return nullptr;
    }
    auto encoder = std::make_unique<WmaFileEncoder>(*codec);
    // `why` is written on success too, as None.
    why = encoder->Open(path, rate, chans, bitrate);
    if (why != ErrorCode::None) return nullptr;
    return encoder;
}

}  // namespace mvr::audio
