// The WAV writer: a RIFF "WAVE" file with a 16-byte PCM "fmt " chunk and one
// "data" chunk, every field written little-endian one by one. The sizes in the
// header are written when the file is finished.

#include <limits>
#include <vector>

#include "platform/audio/FileEncoders.h"
#include "platform/files/AtomicFile.h"

namespace mvr::audio {
namespace {

constexpr std::size_t kHeaderBytes = 44;
constexpr std::size_t kBufferBytes = 1 << 16;
// The data chunk's size field, and with it the file, stays within 32 bits.
constexpr std::uint64_t kLargestData = std::numeric_limits<std::uint32_t>::max() - kHeaderBytes;

void Put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

class WavFileWriter final : public FileEncoder {
public:
    WavFileWriter(std::uint32_t rate, std::uint32_t chans) : rate_(rate), chans_(chans) { buffer_.reserve(kBufferBytes); }

    // The file is written under the name given, never over another file whose
    // name differs only in case.
    bool Open(const std::string& path) {
        return file_.Open(path, nullptr, fs::TargetName::AsGiven) && file_.Write(Header(0));
    }

    bool Write(const void* samples, std::uint32_t lengthBytes) override {
        if (Paused.load(std::memory_order_relaxed)) return true;
        if (failed_) return false;
        std::uint32_t length = lengthBytes - lengthBytes % (2 * chans_);  // whole frames only
        if (dataBytes_ + length > kLargestData) length = static_cast<std::uint32_t>(kLargestData - dataBytes_);
        const auto* p = static_cast<const char*>(samples);
        buffer_.insert(buffer_.end(), p, p + length);
        dataBytes_ += length;
        if (buffer_.size() >= kBufferBytes) Flush();
        return !failed_;
    }

    bool Finish() override {
        Flush();
        if (!failed_) failed_ = !file_.Write(Header(dataBytes_), 0);
        if (failed_) {
            file_.Discard();
            return false;
        }
        return file_.Commit();
    }

private:
    std::string Header(std::uint64_t dataBytes) const {
        std::string h;
        h.reserve(kHeaderBytes);
        h += "RIFF";
        Put32(h, static_cast<std::uint32_t>(dataBytes + kHeaderBytes - 8));
        h += "WAVE";
        h += "fmt ";
        Put32(h, 16);
        Put16(h, 1);  // PCM
        Put16(h, chans_);
        Put32(h, rate_);
        Put32(h, rate_ * chans_ * 2);  // bytes per second
        Put16(h, chans_ * 2);          // block alignment
        Put16(h, 16);                  // bits per sample
        h += "data";
        Put32(h, static_cast<std::uint32_t>(dataBytes));
        return h;
    }

    void Flush() {
        if (buffer_.empty() || failed_) return;
        failed_ = !file_.Write(std::string_view(buffer_.data(), buffer_.size()));
        buffer_.clear();
    }

    std::uint32_t rate_;
    std::uint32_t chans_;
    fs::PendingFile file_;
    std::vector<char> buffer_;
    std::uint64_t dataBytes_ = 0;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<FileEncoder> CreateWavFileWriter(const std::string& path, std::uint32_t rate, std::uint32_t chans,
                                                 ErrorCode& why) {
    auto writer = std::make_unique<WavFileWriter>(rate, chans);
    if (!writer->Open(path)) {
        why = ErrorCode::FileCreate;
        return nullptr;
    }
    return writer;
}

}  // namespace mvr::audio
