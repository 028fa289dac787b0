// A "MusicCreator_Data" section of arbitrary bytes, read by the engine's
// readers and then run through the arranger window's plain classes: the lanes'
// layout and the boxes a canvas shows at several scales, the grid lines and the
// chord labels, a chord set on a bar with the Auto lanes, and a bar drag (its
// snapshot, moves to both ends, the way back and Esc), an event added on free
// space, a bar's chord removed and a run of bars cut, and the event box menu's
// template, template settings and cut on some of the events. No index may leave its
// array and no conversion to pixels may be undefined; a drag back to its press
// gives the arrangement of the press again.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "../FuzzSupport.h"
#include "../input/ChordTables.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/window/ArrangerGrid.h"
#include "musiccreator/window/BarCommands.h"
#include "musiccreator/window/BeatPixels.h"
#include "musiccreator/window/ChordRulerLogic.h"
#include "musiccreator/window/EventCommands.h"
#include "musiccreator/window/LaneCommands.h"
#include "musiccreator/window/MCCanvasLayout.h"

namespace {

using namespace mvr;
using fuzz::Require;

struct Scale {
    std::int32_t PixelsPerBeat;
    std::int32_t ViewStartBeat;
};

void CheckCanvas(const Scale& s) {
    MCCanvasLayout layout;
    const std::int32_t height = layout.View_UpdateTrackLayout();
    Require(height >= 0);
    std::vector<MCBoxPlace> boxes;
    constexpr std::int32_t kCanvasWidth = 393;
    layout.VisibleBoxes(MCTimeScale{s.PixelsPerBeat, s.ViewStartBeat}, kCanvasWidth, boxes);
    for (const MCBoxPlace& b : boxes) {
        Require(b.EventI >= 0 && static_cast<std::size_t>(b.EventI) < MCSong.Events.size());
        const MCData& e = MCSong.Events[static_cast<std::size_t>(b.EventI)];
        Require(e.Used != 0 && layout.PlacedLane(e.TrackID) >= 0);
        Require(b.left < kCanvasWidth && std::abs(static_cast<double>(b.left)) <= arranger::kMaxArrangerPixel);
        Require(std::abs(static_cast<double>(b.Width)) <= arranger::kMaxArrangerPixel);
        Require(b.DataType >= 0 && b.DataType <= 4 && b.top >= 0 && b.top < height);
    }
}

void CheckRuler(const Scale& s) {
    constexpr std::int32_t kStripWidth = 417;
    const std::vector<arranger::GridLine> lines = arranger::GridLines(s.ViewStartBeat, s.PixelsPerBeat, kStripWidth);
    Require(lines.size() <= static_cast<std::size_t>(kStripWidth) * 64 + 1);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) Require(lines[i].X < kStripWidth && lines[i].X <= lines[i + 1].X);
    const arranger::ChordBarPlan plan = arranger::ChordBarLabels(s.ViewStartBeat, s.PixelsPerBeat, kStripWidth,
                                                                 MCSong.Bars, MCSong.pvUbound_BarsData, 1, 16);
    for (const arranger::ChordLabelPlace& p : plan.Labels) {
        Require(p.Bar >= 0 && static_cast<std::size_t>(p.Bar) < MCSong.Bars.size());
        Require(p.Bar <= MCSong.pvUbound_BarsData && p.Left < kStripWidth && p.LabelI != 1);
        Require(!p.Caption.empty());
    }
}

// The parts of the arrays a drag moves, as they are now.
struct Arrangement {
    std::vector<std::int16_t> used;
    std::vector<float> start, length;
    std::vector<std::uint8_t> chords;
    bool operator==(const Arrangement& o) const {
        const auto same = [](const std::vector<float>& a, const std::vector<float>& b) {
            return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                              [](float x, float y) { return x == y || (std::isnan(x) && std::isnan(y)); });
        };
        return used == o.used && chords == o.chords && same(start, o.start) && same(length, o.length);
    }
};
Arrangement Take() {
    Arrangement a;
    for (const MCData& e : MCSong.Events) {
        a.used.push_back(e.Used);
        a.start.push_back(e.StartTime);
        a.length.push_back(e.Length);
    }
    const std::int64_t last = std::min<std::int64_t>(MCSong.pvUbound_BarsData, static_cast<std::int64_t>(MCSong.Bars.size()) - 1);
    for (std::int64_t b = 0; b <= last; ++b) a.chords.push_back(MCSong.Bars[static_cast<std::size_t>(b)].ChordNote);
    return a;
}

void Drag(std::size_t Seed) {
    arranger::ChordRulerLogic ruler;
    ruler.Update_View = [] {};
    const std::int64_t last = std::min<std::int64_t>(MCSong.pvUbound_BarsData, static_cast<std::int64_t>(MCSong.Bars.size()) - 1);
    if (last < 0) return;
    for (BarsData& b : MCSong.Bars) b.Selected = 0;
    const std::int64_t first = static_cast<std::int64_t>(Seed % static_cast<std::size_t>(last + 1));
    const std::int64_t count = 1 + static_cast<std::int64_t>(Seed / 7 % 3);
    for (std::int64_t b = first; b <= std::min(last, first + count - 1); ++b) MCSong.Bars[static_cast<std::size_t>(b)].Selected = -1;
    // The drag's own marks are not part of what must come back.
    ruler.Label_MouseDown(0, 500.0);
    ruler.Label_MouseMove(1, 501.0, 24);  // the snapshot
    const Arrangement press = Take();
    for (const double x : {500.0 - 96.0 * 3, 1e8, -1e8, 1e12, 500.0 + 96.0, 500.0}) {
        ruler.Label_MouseMove(1, x, 24);
        Require(MCSong.Bars.size() >= static_cast<std::size_t>(last) + 1);
        for (const MCData& e : MCSong.Events)
            Require(e.Used == 0 || e.Used == -1);
    }
    Require(Take() == press);
    ruler.Label_MouseMove(1, 500.0 + 96.0 * 2, 24);
    Require(ruler.Escape());
    Require(Take() == press);
    ruler.Label_MouseUp(1, 0);
}

// "Add new event" at a few canvas points, "--" on a bar and "Cut" of the selected bars.
void BarCommands(std::size_t Seed) {
    MCCanvasLayout layout;
    const auto x = static_cast<std::int32_t>(Seed % 5000);
    const auto y = static_cast<std::int32_t>(Seed % 900);
    for (const auto& [px, py] : {std::pair<std::int32_t, std::int32_t>{5, 5}, {x, y}, {-3, 40}, {x, -1}}) {
        const arranger::AddEventAnswer a =
            arranger::AddEventOnFreeSpace(px, py, MCTimeScale{24, static_cast<std::int32_t>(Seed % 50)}, 4.0, layout);
        if (a.Outcome != arranger::AddEventOutcome::Added) continue;
        Require(a.EventI >= 0 && static_cast<std::size_t>(a.EventI) < MCSong.Events.size());
        const MCData& e = MCSong.Events[static_cast<std::size_t>(a.EventI)];
        Require(e.Used != 0 && e.Length >= 0.0625f && e.Length <= 4.0f);
        Require(e.CtrlData[mcblock::kRecompute] == 255);
    }
    arranger::RemoveBarChord(static_cast<std::int32_t>(Seed % 9));
    const std::size_t bars = MCSong.Bars.size();
    arranger::BarMenu_Cut();
    Require(MCSong.Bars.size() == bars);
    for (const MCData& e : MCSong.Events) Require(e.Used == 0 || e.Used == -1);
}

// "Use as template" on a few events, "Change settings to template's" and "Cut"
// on every third event, and the "Select channel" list's lines.
void EventMenu(std::size_t Seed) {
    const auto n = static_cast<std::int32_t>(MCSong.Events.size());
    for (const std::int32_t i : {static_cast<std::int32_t>(Seed % 11), n - 1, n, -1}) {
        const bool used = i >= 0 && i < n && MCSong.Events[static_cast<std::size_t>(i)].Used != 0;
        Require(arranger::ToggleTemplate(i) == used);
        if (!used) continue;
        const MCData& clicked = MCSong.Events[static_cast<std::size_t>(i)];
        for (const MCData& e : MCSong.Events)
            Require(&e == &clicked || e.Used == 0 || e.TrackID != clicked.TrackID || e.IsTemplate == 0);
    }
    std::vector<std::array<std::uint8_t, 3>> heads;
    for (std::size_t i = 0; i < MCSong.Events.size(); ++i) {
        MCData& e = MCSong.Events[i];
        e.Selected = (i + Seed) % 3 == 0 ? -1 : 0;
        heads.push_back({e.CtrlData[0], e.CtrlData[1], e.CtrlData[2]});
    }
    std::vector<std::int32_t> recomputed;
    const std::int32_t changed = arranger::CopyTemplateSettings([&](std::int32_t i) { recomputed.push_back(i); });
    Require(changed == static_cast<std::int32_t>(recomputed.size()));
    for (const std::int32_t i : recomputed) {
        Require(i >= 0 && i < n);
        const MCData& e = MCSong.Events[static_cast<std::size_t>(i)];
        Require(e.Selected == -1 && e.CtrlData[mcblock::kRecompute] == 255);
        Require(std::equal(heads[static_cast<std::size_t>(i)].begin(), heads[static_cast<std::size_t>(i)].end(), e.CtrlData.begin()));
    }
    Require(arranger::CutSelectedEvents());
    for (const MCData& e : MCSong.Events) Require(e.Selected != -1 || e.Used == 0);
    Require(arranger::ChannelListLines().size() <= MCSong.Channels.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::QuietUi quiet;
    static const bool prepared = [] {
        ui::InstallUi(&quiet);
        return fuzz::PrepareChordTables();
    }();
    (void)prepared;

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    using Reader = bool (*)(io::BinaryReader&, std::int64_t);
    for (const Reader read : {Reader{ReadMusicCreatorDataV3}, Reader{ReadMusicCreatorDataV2}, Reader{ReadMusicCreatorDataV1}}) {
        ResetMusicCreatorSong();
        io::BinaryReader r(bytes);
        if (!read(r, 1)) continue;
        for (const Scale& s : {Scale{24, 0}, Scale{1, 3}, Scale{280, 7}, Scale{17, 4000001}}) {
            CheckCanvas(s);
            CheckRuler(s);
        }
        for (const BarsData& b : MCSong.Bars) Require(!arranger::BarChordCaption(b).empty());
        Drag(size);
        // A chord on a bar: the Auto lanes get their events.
        arranger::ChordRulerLogic chords;
        chords.Update_View = [] {};
        const std::int32_t bar = static_cast<std::int32_t>(size % 7);
        if (static_cast<std::size_t>(bar) < MCSong.Bars.size()) {
            Require(chords.BarNotes_SetChord(bar, static_cast<std::int32_t>(size % 13), static_cast<std::int32_t>(size % 23)));
            CheckCanvas(Scale{24, 0});
        }
        BarCommands(size);
        CheckCanvas(Scale{24, 0});
        EventMenu(size);
        CheckCanvas(Scale{24, 0});
    }
    return 0;
}
