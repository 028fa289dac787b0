/*
 * Stands in for MIDI hardware in memory. An opened output port packs what it is sent and appends
 * it to the owner's sent_ list, while Feed passes bytes straight to the procedure stored in an
 * input's slot. The port objects hold only a reference to the backend and a device number, and
 * undo their open in the destructor, so the backend must outlive them. One mutex, lock_, covers
 * the lists, slots and counters.
 */
#include "platform/midi/LoopbackMidi.h"

#include "platform/time/Clock.h"

namespace mvr::midi {

class LoopbackOutPort final : public MidiOutPort {
public:
    LoopbackOutPort(LoopbackMidi& owner, int device) : owner_(owner), device_(device) {}
    ~LoopbackOutPort() override {
        std::lock_guard lock(owner_.lock_);
        --owner_.openOuts_;
    }
    bool Send(const std::uint8_t* bytes, std::size_t count) override {
        std::uint32_t packed = 0;
        // The first byte lands in the lowest bits: 0x90, 0x3C, 0x40 become 0x403C90. Bytes after
        // the third are not packed, but length still records the full count.
        for (std::size_t i = 0; i < count && i < 3; ++i) packed |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
        // Read before locking, so that waiting for lock_ does not delay the time stamp.
        const std::int64_t now = owner_.nowUs_();
        std::lock_guard lock(owner_.lock_);
        owner_.sent_.push_back({device_, packed, count, now});
        return true;
    }

private:
    LoopbackMidi& owner_;
    int device_;
};

class LoopbackInPort final : public MidiInPort {
public:
    LoopbackInPort(LoopbackMidi& owner, int device) : owner_(owner), device_(device) {}
    ~LoopbackInPort() override {
        std::lock_guard lock(owner_.lock_);
        // Emptying the slot stops Feed from using the procedure and lets the device be opened
        // again.
        owner_.ins_[static_cast<std::size_t>(device_)] = {};
    }

private:
    LoopbackMidi& owner_;
    int device_;
};

// Negative device counts are taken as 0, and an empty nowUs is replaced by the monotonic clock.
LoopbackMidi::LoopbackMidi(int outDevices, int inDevices, NowUsFn nowUs)
    : nowUs_(nowUs ? std::move(nowUs) : NowUsFn(&clock::MonotonicUs)),
      outCount_(outDevices < 0 ? 0 : outDevices),
      ins_(static_cast<std::size_t>(inDevices < 0 ? 0 : inDevices)) {}

LoopbackMidi::~LoopbackMidi() = default;

std::vector<std::string> LoopbackMidi::OutNames() {
    std::vector<std::string> names;
    for (int i = 0; i < outCount_; ++i) names.push_back("Loopback Out " + std::to_string(i + 1));
    return names;
}

std::vector<std::string> LoopbackMidi::InNames() {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < ins_.size(); ++i) names.push_back("Loopback In " + std::to_string(i + 1));
    return names;
}

std::unique_ptr<MidiOutPort> LoopbackMidi::OpenOut(int index, OpenError& error) {
    std::lock_guard lock(lock_);
    // The forced error comes before the range check and stays in force until FailOpens is given
    // None.
    if (failWith_ != OpenError::None) {
        error = failWith_;
        return nullptr;
    }
    if (index < 0 || index >= outCount_) {
        error = OpenError::BadDeviceId;
        return nullptr;
    }
    // An output may be open several times at once; openOuts_ counts ports, not devices.
    ++openOuts_;
    return std::make_unique<LoopbackOutPort>(*this, index);
}

std::unique_ptr<MidiInPort> LoopbackMidi::OpenIn(int index, InputBytesProc proc, void* user, OpenError& error) {
    std::lock_guard lock(lock_);
    if (failWith_ != OpenError::None) {
        error = failWith_;
        return nullptr;
    }
    if (index < 0 || index >= static_cast<int>(ins_.size())) {
        error = OpenError::BadDeviceId;
        return nullptr;
    }
    auto& slot = ins_[static_cast<std::size_t>(index)];
    // Unlike an output, an input has one slot and so one user at a time; a second open gets
    // Allocated.
    if (slot.open) {
        error = OpenError::Allocated;
        return nullptr;
    }
    slot = {proc, user, true};
    return std::make_unique<LoopbackInPort>(*this, index);
}

std::vector<LoopbackMidi::Message> LoopbackMidi::Sent() const {
    std::lock_guard lock(lock_);
    return sent_;
}

void LoopbackMidi::ClearSent() {
    std::lock_guard lock(lock_);
    sent_.clear();
}

void LoopbackMidi::Reserve(std::size_t n) {
    std::lock_guard lock(lock_);
    sent_.reserve(n);
}

bool LoopbackMidi::Feed(int device, std::initializer_list<std::uint8_t> bytes) {
    std::lock_guard lock(lock_);
    if (device < 0 || device >= static_cast<int>(ins_.size())) return false;
    const auto& slot = ins_[static_cast<std::size_t>(device)];
    if (!slot.open) return false;
    // Runs with lock_ held, and the mutex is not recursive: the procedure must not send to, open
    // or close a port of this backend. True means delivered to the procedure, which may still
    // ignore the message.
    slot.proc(slot.user, bytes.begin(), bytes.size());
    return true;
}

void LoopbackMidi::FailOpens(OpenError error) {
    std::lock_guard lock(lock_);
    failWith_ = error;
}

int LoopbackMidi::OpenOutPorts() const {
    std::lock_guard lock(lock_);
    return openOuts_;
}

int LoopbackMidi::OpenInPorts() const {
    std::lock_guard lock(lock_);
    int n = 0;
    for (const auto& s : ins_) n += s.open ? 1 : 0;
    return n;
}

}  // namespace mvr::midi
