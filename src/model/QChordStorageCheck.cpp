/*
 * Tests chord storage by adding random records to a channel as events, reading each back through
 * the index AddNewEvent returned and counting the fields that differ. A result of 0 means that
 * every compared field came back equal. The added events are not removed here, so the channel
 * passed in is changed by the check.
 */
#include "model/QChordStorageCheck.h"

#include <array>
#include <random>
#include <vector>

#include "base/Utilities.h"
#include "model/ChannelClass.h"
#include "model/EventRecords.h"
#include "platform/numeric/Rounding.h"

namespace mvr {
namespace {

double Random01() {
    static std::mt19937 rng{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng);
}

// Both ends are included: a factor of 6 with an offset of 1 gives 1 to 7. Rounding makes the two
// end values about half as frequent as the others.
std::int32_t RandomTimes(double factor, double offset = 0) { return static_cast<std::int32_t>(RoundHalfEven(Random01() * factor + offset)); }

QChordData RandomQChord() {
    QChordData q;
    q.Count = static_cast<std::uint8_t>(RandomTimes(6, 1));
    q.SetNameText(RandomLetters(10));
    q.Octave = static_cast<std::uint8_t>(RandomTimes(5));
    q.Guitar = RandomBool() ? -1 : 0;
    q.Length = Random01() * 20000.0;
    q.Root = static_cast<std::uint8_t>(RandomTimes(11));
    q.ChordType = static_cast<std::uint8_t>(RandomTimes(10));
    q.Volume = static_cast<std::uint8_t>(RandomTimes(127));
    for (std::uint8_t& n : q.Notes) n = static_cast<std::uint8_t>(RandomTimes(100));
    // The eleven steps of the picking pattern.
    q.StepCount = static_cast<std::uint8_t>(RandomTimes(5, 1));
    for (std::uint8_t& s : q.Steps) s = static_cast<std::uint8_t>(RandomTimes(5, 1));
    q.StepTime = static_cast<std::int16_t>(RandomTimes(1000));
    return q;
}

// Notes and steps count one by one, so a single record can add many differences.
std::int32_t Differences(const QChordData& a, const QChordData& b) {
    std::int32_t n = 0;
    n += a.Count != b.Count;
    n += a.Name != b.Name;
    n += a.Octave != b.Octave;
    n += a.Guitar != b.Guitar;
    n += a.Length != b.Length;
    n += a.Volume != b.Volume;
    n += a.Root != b.Root;
    n += a.ChordType != b.ChordType;
    for (std::size_t i = 0; i < a.Notes.size(); ++i) n += a.Notes[i] != b.Notes[i];
    n += a.StepCount != b.StepCount;
    for (std::size_t i = 0; i < a.Steps.size(); ++i) n += a.Steps[i] != b.Steps[i];
    n += a.StepTime != b.StepTime;
    return n;
}

}  // namespace

std::int32_t RunQChordStorageCheck(ChannelClass& CC) {
    std::vector<QChordData> records;
    for (std::int32_t i = 0; i < kQChordCheckEvents; ++i) records.push_back(RandomQChord());
    std::vector<std::int32_t> indexes;
    // The addresses are taken only after records is complete, because a further push_back could
    // move its elements.
    for (const QChordData& q : records) indexes.push_back(CC.AddNewEvent(1, Random01() * 1000.0, EventData(&q), false));
    std::int32_t differing = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        double start = 0;
        std::int32_t type = 0, id = 0;
        EventData data;
        QChordData copy;
        // If the read fails or yields another kind of data, copy keeps its defaults and the
        // mismatch shows up in the count.
        if (CC.ReadEvent(indexes[i], start, type, id, data) >= 0)
            if (const auto* const* q = std::get_if<const QChordData*>(&data); q && *q) copy = **q;
        differing += Differences(records[i], copy);
    }
    return differing;
}

}  // namespace mvr
