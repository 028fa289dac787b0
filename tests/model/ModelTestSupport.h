#pragma once
// Helpers for the channel model tests: a clean start for the model's globals and
// services, event builders, chain readers and a little-endian byte builder for
// expected stored forms (written here by hand from the layouts, so a fixture
// does not repeat the code under test).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "base/NoteNames.h"
#include "model/ChannelClass.h"
#include "model/ModelGlobals.h"
#include "model/TempoChangeClass.h"

namespace mvr::test {

inline constexpr std::int32_t kFirstID = std::numeric_limits<std::int32_t>::min();

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetModelGlobals();
        ResetModelServices();
        TempoMap.Clear();
        InitNoteNames();
        Global_Notation = 0;
    }
    void TearDown() override {
        ResetModelGlobals();
        ResetModelServices();
        TempoMap.Clear();
    }
};

inline NoteData Note(std::uint8_t note, double length = 1.0, std::uint8_t velocity = 100) {
    NoteData n;
    n.Note = note;
    n.Velocity = velocity;
    n.Length = length;
    return n;
}

inline std::int32_t AddNote(ChannelClass& cc, double start, std::uint8_t note = 60, double length = 1.0) {
    const NoteData n = Note(note, length);
    return cc.AddNewEvent(EventType_Note, start, &n, false);
}

inline std::int32_t IdOf(const ChannelClass& cc, std::int32_t slot) { return cc.GetEvent_ID(slot); }

// The slots in chain order. A chain that closes a loop shows one slot more than
// the array holds.
inline std::vector<std::int32_t> ChainSlots(const ChannelClass& cc) {
    std::vector<std::int32_t> chain;
    const std::size_t limit = static_cast<std::size_t>(cc.GetEventsUpperBound()) + 2;
    for (std::int32_t s = cc.FirstEventI; s >= 0 && chain.size() < limit; s = cc.Get_NextEventI(s))
        chain.push_back(s);
    return chain;
}

inline std::vector<std::int32_t> ChainIDs(const ChannelClass& cc) {
    std::vector<std::int32_t> ids;
    for (std::int32_t s : ChainSlots(cc)) ids.push_back(cc.GetEvent_ID(s));
    return ids;
}

inline std::vector<double> ChainStarts(const ChannelClass& cc) {
    std::vector<double> starts;
    for (std::int32_t s : ChainSlots(cc)) starts.push_back(cc.GetEventSlot(s).StartTime);
    return starts;
}

// The note record of the event with this ID (nullptr when none).
inline const NoteData* NoteOf(const ChannelClass& cc, std::int32_t id) {
    double start = 0;
    std::int32_t type = -1, eid = 0;
    EventData data;
    if (cc.ReadEvent(cc.GetEvent_I(id), start, type, eid, data) < 0 || type != EventType_Note) return nullptr;
    return std::get<const NoteData*>(data);
}

template <typename T>
const T* RecordOf(const ChannelClass& cc, std::int32_t id) {
    double start = 0;
    std::int32_t type = -1, eid = 0;
    EventData data;
    if (cc.ReadEvent(cc.GetEvent_I(id), start, type, eid, data) < 0) return nullptr;
    if (!std::holds_alternative<const T*>(data)) return nullptr;
    return std::get<const T*>(data);
}

// Little-endian bytes, built field by field.
class Bytes {
public:
    Bytes& u8(std::uint8_t v) {
        s_.push_back(static_cast<char>(v));
        return *this;
    }
    Bytes& i16(std::int16_t v) { return le(static_cast<std::uint16_t>(v), 2); }
    Bytes& i32(std::int32_t v) { return le(static_cast<std::uint32_t>(v), 4); }
    Bytes& f64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return le(bits, 8);
    }
    Bytes& text(const std::string& t, std::size_t width) {
        std::string padded = t;
        padded.resize(width, ' ');
        s_ += padded;
        return *this;
    }
    Bytes& fill(std::size_t n, char c = 0) {
        s_.append(n, c);
        return *this;
    }
    Bytes& raw(const std::string& b) {
        s_ += b;
        return *this;
    }
    const std::string& str() const { return s_; }
    std::size_t size() const { return s_.size(); }

private:
    Bytes& le(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) s_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    std::string s_;
};

// A 23-byte stored event.
inline Bytes& Event(Bytes& b, std::int32_t id, double start, std::uint8_t type, std::int32_t dataIndex,
                    std::int16_t valid, std::int32_t next) {
    return b.i32(id).f64(start).u8(type).i32(dataIndex).i16(valid).i32(next);
}

inline std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace mvr::test
