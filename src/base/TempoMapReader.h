#pragma once
// The tempo map as the song clock and the time conversions read it: the project
// tempo from beat 0 and the tempo changes in ascending beat order. The model's
// tempo map is connected through SetSongTempoMap; until then the clock reads an
// empty map at the default project tempo.

#include <cstdint>

namespace mvr {

class TempoMapReader {
public:
    virtual ~TempoMapReader() = default;
    // The I-th change (from 0) in ascending beat order; false past the last.
    virtual bool GetTempoChange(std::int32_t I, std::int32_t& ID, double& BeatN, std::int32_t& TempoBPM) const = 0;
    // The project tempo from beat 0 (SongBPM).
    virtual std::int32_t SongTempo() const = 0;
};

// The map every clock reads unless it was given its own (not owned; nullptr:
// the empty map).
void SetSongTempoMap(const TempoMapReader* map);
const TempoMapReader& SongTempoMap();
// The map set with SetSongTempoMap; nullptr when none is.
const TempoMapReader* InstalledSongTempoMap();

// A map held in a list, for tests and for owners with a tempo of their own.
class FixedTempoMap final : public TempoMapReader {
public:
    struct Change {
        double BeatN = 0.0;
        std::int32_t TempoBPM = 0;
    };
    explicit FixedTempoMap(std::int32_t songTempo = 80) : songTempo_(songTempo) {}
    // Changes must be added in ascending beat order.
    void Add(double beat, std::int32_t bpm) {
        if (count_ < kCapacity) changes_[count_++] = {beat, bpm};
    }
    void SetSongTempo(std::int32_t bpm) { songTempo_ = bpm; }
    bool GetTempoChange(std::int32_t I, std::int32_t& ID, double& BeatN, std::int32_t& TempoBPM) const override {
        if (I < 0 || I >= count_) return false;
        ID = I;
        BeatN = changes_[I].BeatN;
        TempoBPM = changes_[I].TempoBPM;
        return true;
    }
    std::int32_t SongTempo() const override { return songTempo_; }

private:
    static constexpr std::int32_t kCapacity = 64;
    std::int32_t songTempo_;
    Change changes_[kCapacity];
    std::int32_t count_ = 0;
};

}  // namespace mvr
