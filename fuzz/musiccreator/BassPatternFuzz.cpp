// The bass pattern readers on arbitrary bytes, taken as a fill and as a
// lead-in, then the part played and rendered over every key and chord root
// (and the first two bytes as root bytes): at most 31 items with finite beats,
// every note within 0..127, and a note-off only for the note the part holds.

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "../FuzzSupport.h"
#include "model/GlobalChannelsManager.h"
#include "musiccreator/engine/BassPatterns.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/engine/MCEngineServices.h"
#include "musiccreator/engine/mc_BassClass.h"

namespace {

using mvr::fuzz::Require;

// Parses the input as a fill and as a lead-in, joins both into one pattern, and plays that through
// a bass part for many key and chord pairs. The part's live notes reach a checking bridge
// installed for the whole run, while rendered events are checked from their own list. Every part
// uses the same channel slot, which must be marked in use first.
constexpr std::int32_t kSlot = 0;
constexpr double kLength = 6.0;

// Checks what the part sends: one note at a time, every note-off for the held note.
class CheckingBridge final : public mvr::MCNoteBridge {
public:
    // -1 means no note is sounding; a note-on requires it and a note-off restores it.
    std::int32_t held = -1;
    // The part may send only through the OutNote pair, so a call to either channel method traps.
    void ChannelNoteOn(std::int32_t, std::int32_t, std::int32_t, bool) override { Require(false); }
    void ChannelNoteOff(std::int32_t, std::int32_t, std::int32_t, bool) override { Require(false); }
    void OutNoteOn(std::int32_t, std::int32_t Note, std::int32_t Velocity, bool) override {
        Require(Note >= 0 && Note <= 127 && Velocity >= 0 && Velocity <= 127);
        Require(held == -1);
        held = Note;
    }
    void OutNoteOff(std::int32_t, std::int32_t Note, std::int32_t, bool) override {
        Require(Note == held);
        held = -1;
    }
};

void CheckItems(const std::vector<mvr::BassItem>& items) {
    Require(items.size() <= static_cast<std::size_t>(mvr::kBassMaxItems));
    for (const mvr::BassItem& i : items) Require(std::isfinite(i.Beat));
}

void PlayAndRender(const mvr::BassPattern& pattern, std::uint8_t key, std::uint8_t chord, bool skipPre,
                   CheckingBridge& bridge) {
    // Declared outside the inner scope because the part is loaded with a pointer to this data,
    // which has to outlive it.
    mvr::MCBlockField block{};
    mvr::MCCtrlBlock b(block);
    b.SetKeyRoot(key);
    b.SetChordNote(chord);
    {
        mvr::mc_BassClass bass;
        bass.WorkChannelI = kSlot;
        bass.StartTime = 1.0;
        bass.LoadPattern(block.data(), pattern);
        if (skipPre) bass.SkipPrePattern();
        bass.EvLength = kLength;
        // TotalEvents is the index of the last item, so -1 stands for an empty pattern and the
        // loop below runs up to and including it.
        Require(bass.TotalEvents >= -1 && bass.TotalEvents < mvr::kBassMaxItems);
        Require(std::isfinite(bass.PRE_Start) && bass.PRE_Start >= 0.0);
        for (std::int32_t i = 0; i <= bass.TotalEvents; ++i)
            Require(bass.ItemNote(i) == -1 || (bass.ItemNote(i) >= 0 && bass.ItemNote(i) <= 127));

        // With a start of 1 and a length of 6 this steps from 0 to 8 in quarters, covering one
        // beat before the part and one after its end.
        for (double t = 0.0; t <= 1.0 + kLength + 1.0; t += 0.25) bass.Play(t);
        // CurI may stand one past the last item, which is where it rests once all have been
        // played.
        Require(bass.CurI >= 0 && bass.CurI <= bass.TotalEvents + 1);
        mvr::Render_MidiEventColClass list;
        bass.Render_GetEvents(list);
        int on = 0, off = 0;
        for (const mvr::RenderEvent& e : list.Records()) {
            Require(e.Note >= 0 && e.Note <= 127 && (e.Value == 0 || e.Value == 127) && std::isfinite(e.Time));
            (e.Value != 0 ? on : off)++;
        }
        // A non-zero Value counts as a note-on and zero as a note-off, so a rendered note left
        // without its end shows up as unequal counts.
        Require(on == off);
    }  // released: its held note ends
    // The check has to follow the inner scope, as a note still held after the last Play is ended
    // only when the part is destroyed.
    Require(bridge.held == -1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static const bool channel = [] {
        mvr::ChannelTable[kSlot].InUse = -1;
        mvr::ChannelTable[kSlot].Intensity = 100;
        return true;
    }();
    (void)channel;

    if (const auto fill = mvr::ParseBassFill(bytes)) CheckItems(*fill);
    // Starts at an invalid length so that a refused lead-in must be seen to write 0.
    double length = -1.0;
    if (const auto pre = mvr::ParseBassLeadIn(bytes, length)) {
        CheckItems(*pre);
        Require(std::isfinite(length) && length >= 0.0);
    } else {
        Require(length == 0.0);
    }

    const mvr::BassPattern pattern = mvr::ReadBassPattern(bytes, bytes);
    CheckItems(pattern.Items);
    Require(pattern.PreLastIndex < static_cast<std::int32_t>(pattern.Items.size()));
    // Without lead-in items PreLastIndex is negative, and the lead-in must then start at exactly
    // 0.
    Require(pattern.PreLastIndex >= 0 || pattern.PreStart == 0.0);

    CheckingBridge bridge;
    mvr::MCNoteBridge* before = mvr::SetMCNoteBridge(&bridge);
    // All 144 pairs are played; those whose sum divides by 5, such as key 3 with chord 7, skip the
    // lead-in.
    for (int key = 0; key < 12; ++key)
        for (int chord = 0; chord < 12; ++chord)
            PlayAndRender(pattern, static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(chord),
                          (key + chord) % 5 == 0, bridge);
    // Raw bytes can lie far outside 0..11, unlike the roots in the loops above.
    if (size >= 2) PlayAndRender(pattern, data[0], data[1], false, bridge);
    PlayAndRender(mvr::ReadBassPattern(std::nullopt, bytes), size > 0 ? data[size - 1] : 0, 200, true, bridge);
    // The bridge is a local object, so the previous one is put back before it goes out of scope.
    mvr::SetMCNoteBridge(before);
    return 0;
}
