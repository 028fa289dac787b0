#pragma once
// A note bridge that keeps what the part players send, for the tests to compare.

#include <cstdint>
#include <string>
#include <vector>

#include "musiccreator/engine/MCEngineServices.h"

namespace mvr::test {

struct SentNote {
    bool ByChannel = false;  // Channel_NoteOn/Off (drums) or OutChannel_NoteOn/Off
    bool On = false;
    std::int32_t Target = 0;  // slot or output number
    std::int32_t Note = 0;
    std::int32_t Velocity = 0;
    bool IsLive = false;
    double At = 0.0;  // the beat the test said it was playing (Now)
    bool operator==(const SentNote&) const = default;
};

// Installed for its lifetime; the previous bridge comes back after it.
class RecordingBridge final : public MCNoteBridge {
public:
    RecordingBridge() : before_(SetMCNoteBridge(this)) {}
    ~RecordingBridge() override { SetMCNoteBridge(before_); }
    RecordingBridge(const RecordingBridge&) = delete;
    RecordingBridge& operator=(const RecordingBridge&) = delete;

    std::vector<SentNote> Sent;
    double Now = 0.0;  // stamped on what is sent

    void ChannelNoteOn(std::int32_t c, std::int32_t n, std::int32_t v, bool live) override { Add(true, true, c, n, v, live); }
    void ChannelNoteOff(std::int32_t c, std::int32_t n, std::int32_t v, bool live) override { Add(true, false, c, n, v, live); }
    void OutNoteOn(std::int32_t o, std::int32_t n, std::int32_t v, bool live) override { Add(false, true, o, n, v, live); }
    void OutNoteOff(std::int32_t o, std::int32_t n, std::int32_t v, bool live) override { Add(false, false, o, n, v, live); }

    // "on 60 v100" / "off 60" per message, in order, then cleared.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        for (const SentNote& s : Sent)
            out.push_back(s.On ? "on " + std::to_string(s.Note) + " v" + std::to_string(s.Velocity)
                               : "off " + std::to_string(s.Note));
        Sent.clear();
        return out;
    }

private:
    void Add(bool byChannel, bool on, std::int32_t target, std::int32_t note, std::int32_t vel, bool live) {
        Sent.push_back({byChannel, on, target, note, vel, live, Now});
    }
    MCNoteBridge* before_;
};

}  // namespace mvr::test
