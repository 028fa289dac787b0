// The drum pattern file on arbitrary bytes. A pattern read whole is written back
// to the same bytes or fewer (a title stored as UTF-8 that Windows-1252 holds
// is written back as single bytes; its head and hits come back byte for byte)
// and read again to the same pattern, titles included. Whatever was read is loaded
// into a drums player, played through and rendered with its optional groups on
// and off: notes stay within 27..87, a note-off goes only to a note the player
// sounds, and a released player holds nothing; a file not read whole plays as
// an empty pattern. The drums part box's decisions over the same read: a
// pattern counts only when read whole, and a row is used exactly when one of
// its hits is in that optional group. The bytes are also the pattern file a
// box's block names (in other letter case): the box shows the pattern's rows,
// their titles and their check marks exactly when the file reads whole, and
// otherwise drops the pattern from its copy; it raises nothing and changes no
// byte but the pattern flag.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "../FuzzSupport.h"
#include "base/AppPaths_Class.h"
#include "model/GlobalChannelsManager.h"
#include "musiccreator/engine/DrumPatternFile.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/engine/MCEngineServices.h"
#include "musiccreator/engine/mc_DrumsClass.h"
#include "musiccreator/parts/DrumsBoxLogic.h"
#include "output/GCM_Midi.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"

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

bool SameTitles(const mvr::DrumPattern& a, const mvr::DrumPattern& b) { return a.OptionalTitles == b.OptionalTitles; }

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

// The bytes as the "Drums" folder's file "fuzz beat", named "FUZZ BEAT" by a
// block whose optional groups are on or off by the first bytes.
void CheckBoxOverFile(const std::string& folder, std::string_view bytes, const mvr::DrumPatternRead& read) {
    Require(mvr::fs::ReplaceFileAtomically(folder + "/Drums/fuzz beat", std::string(bytes)));
    mvr::PartBlock block{};
    mvr::MCCtrlBlock b(block.data());
    b.SetPatternSet(-1);
    b.SetPatternName("FUZZ BEAT");
    for (int g = 1; g <= mvr::kDrumOptionalGroups; ++g) {
        const std::uint8_t pick = bytes.size() > static_cast<std::size_t>(g) ? static_cast<std::uint8_t>(bytes[g]) : 0;
        b.SetOptionalValue(g, pick % 3 == 0 ? -1 : pick % 3 == 1 ? 0 : 7);
    }
    b.SetInitialised(bytes.empty() ? 0 : static_cast<std::uint8_t>(bytes[0]));
    b.SetRecompute(255);
    const mvr::PartBlock before = block;

    mvr::DrumsBoxLogic box;
    box.ctrlDataChanged = [](const mvr::PartBlock&, const std::string&) { Require(false); };
    box.LoadData(block);
    box.UpdateView();
    const mvr::PartBlock after = box.Block();
    const bool whole = read.Status == mvr::DrumPatternStatus::Ok;
    const mvr::ConstMCCtrlBlock a(after.data());
    Require(a.PatternSet() == (whole ? -1 : 0));
    for (std::size_t i = 0; i < after.size(); ++i)
        if (i != mvr::mcblock::kPatternSet && i != mvr::mcblock::kPatternSet + 1) Require(after[i] == before[i]);
    Require(box.PatternCaption() == (whole ? "FUZZ BEAT" : mvr::kNoPatternCaption));
    const std::optional<mvr::DrumPatternGroups> groups = mvr::GroupsOfPattern(read);
    for (std::size_t i = 0; i < box.Rows().size(); ++i) {
        const mvr::DrumsRow row = box.Rows()[i];
        const bool used = groups && groups->GroupUsed[i];
        Require(row.Enabled == used);
        Require(row.Caption == (used ? groups->GroupTitles[i] : std::string(mvr::kUnusedRowCaption)));
        Require(row.Checked == (used && a.OptionalValue(static_cast<std::int32_t>(i) + 1) == -1));
        // A row toggles only when its group is used, and then only its own flag, reported once.
        const mvr::PartBlock prev = box.Block();
        int reports = 0;
        box.ctrlDataChanged = [&](const mvr::PartBlock&, const std::string&) { ++reports; };
        Require(box.ToggleRow(static_cast<std::int32_t>(i)) == used);
        box.ctrlDataChanged = [](const mvr::PartBlock&, const std::string&) { Require(false); };
        Require(reports == (used ? 1 : 0));
        const std::size_t flag = mvr::mcblock::kOptionalOn + 2 * i;
        for (std::size_t k = 0; k < prev.size(); ++k)
            if (!used || (k != flag && k != flag + 1)) Require(box.Block()[k] == prev[k]);
        if (used)
            Require(mvr::ConstMCCtrlBlock(box.Block().data()).OptionalValue(static_cast<std::int32_t>(i) + 1) ==
                    (box.Rows()[i].Checked ? -1 : 0) && box.Rows()[i].Checked != row.Checked);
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
    static mvr::fuzz::RunFolder run("/tmp/melvora-fuzz-drums-XXXXXX");
    static const std::string patterns = [] {
        mvr::Init_CymbalNotes();
        mvr::ChannelTable[kSlot].Intensity = 100;
        const std::string folder = run.Path() + "/patterns";
        mvr::fs::CreateFolders(folder + "/Drums");
        const std::string paths = run.Path() + "/paths.cfg";
        Require(mvr::fs::ReplaceFileAtomically(paths, "patterns=" + folder + "\n"));
        mvr::AppPaths().LoadPaths(paths, true);
        return folder;
    }();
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
    CheckBoxOverFile(patterns, bytes, read);
    PlayAndRender(read, -1);
    PlayAndRender(read, 0);
    return 0;
}
