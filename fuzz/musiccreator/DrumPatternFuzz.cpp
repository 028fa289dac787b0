// The drum pattern file on arbitrary bytes. A pattern read whole is written back
// to the same bytes (titles aside, whose five unassigned Windows-1252 codes come
// back as '?') and read again to the same pattern. Whatever was read is loaded
// into a drums player, played through and rendered with its optional groups on
// and off: notes stay within 27..87, a note-off goes only to a note the player
// sounds, and a released player holds nothing; a file not read whole plays as
// an empty pattern. The drums part box's decisions over the same read: a
// pattern counts only when read whole, and a row is used exactly when one of
// its hits is in that optional group.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "../FuzzSupport.h"
#include "model/GlobalChannelsManager.h"
#include "musiccreator/engine/DrumPatternFile.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/engine/MCEngineServices.h"
#include "musiccreator/engine/mc_DrumsClass.h"
#include "musiccreator/parts/DrumsBoxLogic.h"
#include "output/GCM_Midi.h"
#include "platform/text/Encoding.h"

namespace {

using mvr::fuzz::Require;

constexpr std::int32_t kSlot = 0;

// Keeps which notes sound on the drums' channel and refuses what a player must not send.
class CheckingBridge final : public mvr::MCNoteBridge {
public:
    std::array<bool, 128> held{};

    void ChannelNoteOn(std::int32_t c, std::int32_t n, std::int32_t v, bool live) override {
        Require(c == kSlot && live && n >= 27 && n <= 87 && v >= 1 && v <= 127);
        held[static_cast<std::size_t>(n)] = true;
    }
    void ChannelNoteOff(std::int32_t c, std::int32_t n, std::int32_t, bool live) override {
        Require(c == kSlot && live && n >= 0 && n <= 127 && held[static_cast<std::size_t>(n)]);
        held[static_cast<std::size_t>(n)] = false;
    }
    void OutNoteOn(std::int32_t, std::int32_t, std::int32_t, bool) override { Require(false); }
    void OutNoteOff(std::int32_t, std::int32_t, std::int32_t, bool) override { Require(false); }
    bool Silent() const {
        for (bool h : held)
            if (h) return false;
        return true;
    }
};

bool SameTitles(const mvr::DrumPattern& a, const mvr::DrumPattern& b) {
    for (std::size_t g = 0; g < a.OptionalTitles.size(); ++g)
        if (mvr::text::Utf8ToCp1252(a.OptionalTitles[g]) != mvr::text::Utf8ToCp1252(b.OptionalTitles[g])) return false;
    return true;
}

void CheckRoundTrip(std::string_view bytes, const mvr::DrumPattern& p) {
    const std::string written = mvr::DrumPatternBytes(p);
    Require(written.size() <= bytes.size());
    // The fixed head and the hits come back byte for byte.
    const std::size_t hits = p.Hits.size() * mvr::kDrumHitBytes;
    Require(written.compare(0, 29, bytes.substr(0, 29)) == 0);
    Require(written.compare(written.size() - hits, hits, bytes.substr(written.size() - hits, hits)) == 0);
    const mvr::DrumPatternRead again = mvr::ParseDrumPattern(written);
    Require(again.Status == mvr::DrumPatternStatus::Ok);
    Require(again.Pattern.RowNotes == p.RowNotes && again.Pattern.PatternLength == p.PatternLength &&
            again.Pattern.Hits == p.Hits && SameTitles(again.Pattern, p));
    Require(mvr::DrumPatternBytes(again.Pattern) == written);
}

void CheckBoxGroups(const mvr::DrumPatternRead& read) {
    const std::optional<mvr::DrumPatternGroups> groups = mvr::GroupsOfPattern(read);
    Require(groups.has_value() == (read.Status == mvr::DrumPatternStatus::Ok));
    if (!groups) return;
    Require(groups->GroupTitles == read.Pattern.OptionalTitles);
    for (std::size_t g = 0; g < groups->GroupUsed.size(); ++g) {
        const bool used = std::any_of(read.Pattern.Hits.begin(), read.Pattern.Hits.end(),
                                      [g](const mvr::DrumHit& h) { return h.OptionalGroup == g + 1; });
        Require(groups->GroupUsed[g] == used);
    }
}

void PlayAndRender(const mvr::DrumPatternRead& read, std::int16_t groups) {
    CheckingBridge bridge;
    mvr::MCNoteBridge* before = mvr::SetMCNoteBridge(&bridge);
    {
        mvr::MCBlockField block{};
        mvr::MCCtrlBlock b(block);
        b.SetPatternSet(-1);
        b.SetPatternName("fuzz");
        for (int g = 1; g <= mvr::kDrumOptionalGroups; ++g) b.SetOptionalValue(g, groups);

        mvr::mc_DrumsClass player;
        player.StartTime = 2.0;
        player.WorkChannelI = kSlot;
        player.RecMode = true;
        player.LoadData(block.data(), read);
        player.EvLength = 4.0;
        const bool ok = read.Status == mvr::DrumPatternStatus::Ok;
        Require(ok ? player.HitCount() >= 0 && player.HitCount() <= static_cast<std::int32_t>(read.Pattern.Hits.size())
                   : player.HitCount() == -1);

        int calls = 0;
        for (double t = 2.0; player.Play(t); t += 0.125) {
            Require(++calls <= 40);  // over by 4 beats, one call past at most
            if (calls == 12) player.MuteActiveNotes();
            if (calls == 20) player.SetMuteStatus(-1);
            if (calls == 24) player.SetMuteStatus(0);
        }
        if (!ok) Require(calls == 0 && bridge.Silent());

        player.Extra_ReStart();
        mvr::Render_MidiEventColClass list;
        player.Render_GetEvents(list);
        Require(list.TotalEvents() <= std::max(player.HitCount(), 0));
        for (const mvr::RenderEvent& e : list.Records())
            Require(e.Time >= 2.0 && e.Time <= 6.0 && e.Note >= 27 && e.Note <= 87 && e.Value >= 1 && e.Value <= 127);
        for (std::int32_t g = -1; g <= mvr::kDrumOptionalGroups; ++g) (void)player.Extra_GetOptionalName(g);
    }
    Require(bridge.Silent());  // released, the player holds nothing
    mvr::SetMCNoteBridge(before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = [] {
        mvr::Init_CymbalNotes();
        mvr::ChannelTable[kSlot].Intensity = 100;
        return true;
    }();
    (void)once;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const mvr::DrumPatternRead read = mvr::ParseDrumPattern(bytes);
    const mvr::DrumPatternRead head = mvr::ParseDrumPatternHeader(bytes);
    if (read.Status == mvr::DrumPatternStatus::Ok) {
        Require(head.Status == mvr::DrumPatternStatus::Ok && SameTitles(head.Pattern, read.Pattern));
        CheckRoundTrip(bytes, read.Pattern);
    } else {
        Require(read.Pattern.Hits.empty());
    }
    CheckBoxGroups(read);
    PlayAndRender(read, -1);
    PlayAndRender(read, 0);
    return 0;
}
