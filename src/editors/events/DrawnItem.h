#pragma once
// What the events editor shows, as a retained list of drawn items per pane, in
// stacking order (later items lie over earlier ones). The window paints the
// lists; hit tests, tooltips and tests read the same lists. The items stand for
// the label pools, shadows, outlines, reference lines, grid and tempo lines and
// mark bands: an item that is not in a list is not shown. Only what lies in view
// is listed. Coordinates are pixels of the item's pane (the note area's run over
// its full 2304-pixel height; the window shifts them by the vertical scroll).

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mvr {

struct Rgb {
    std::uint8_t R = 0, G = 0, B = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

enum class DrawnPane : std::uint8_t {
    NoteArea,    // the 128 rows
    TimeRule,    // the rule at the container's top
    BarRule,     // the chord rule below it
    MarksStrip,  // the marks strip at the container's bottom
    Container,   // over all of them (the play line, the recording-area markers)
};
inline constexpr int kDrawnPanes = 5;

enum class DrawnKind : std::uint8_t {
    EventLabel, Shadow, Outline, RefLine, RefLabel,
    GridLine, BarLine, BeatLine, TempoLine, TempoLabel, BarNumber,
    ChordLabel, ChordTick, MarkBand, MarkLabel,
    PlayLine, RecStart, RecEnd, MoveShape, SelShape, CopyModeLabel,
};

enum class DrawnFont : std::uint8_t {
    None,
    Label,      // event labels and rule captions: Arial 8.25
    BoldLabel,  // tempo labels: a bold 8.25 sans-serif
    Mark,       // mark labels: Times New Roman 9.75
};

enum class DrawnStyle : std::uint8_t {
    Filled,      // a rectangle filled with Fill, bordered with Border when Bordered
    Line,        // a line from (X, Y) to (X + W, Y + H), LineWidth wide, in Border
    Hatched,     // a rectangle bordered with Border and cross-hatched with Fill
    Text,        // a caption alone, in Text, on Fill when Filled
    InvertLine,  // a line kept visible over whatever lies under it (the play line)
};

struct DrawnItem {
    DrawnKind Kind = DrawnKind::EventLabel;
    DrawnStyle Style = DrawnStyle::Filled;
    std::int32_t X = 0, Y = 0, W = 0, H = 0;
    Rgb Fill{}, Border{}, Text{};
    bool Bordered = true;
    bool Opaque = true;              // Text items: the caption sits on Fill
    std::int32_t LineWidth = 1;
    DrawnFont Font = DrawnFont::None;
    std::int8_t Align = 0;           // captions: -1 left, 0 centred, 1 right
    std::string Caption, Tooltip;
    std::int32_t Tag = -1;           // the record, channel or mark the item shows
};

using DrawnList = std::vector<DrawnItem>;

// An editor that left its drawing for later (a hidden window's) sets Pending:
// the lists are completed before any of them is handed out.
struct DrawnPanes {
    std::array<DrawnList, kDrawnPanes> Lists;
    mutable std::function<void()> Pending;
    void Complete() const {
        if (!Pending) return;
        const std::function<void()> draw = std::move(Pending);
        Pending = nullptr;
        draw();
    }
    DrawnList& operator[](DrawnPane p) {
        Complete();
        return Lists[static_cast<std::size_t>(p)];
    }
    const DrawnList& operator[](DrawnPane p) const {
        Complete();
        return Lists[static_cast<std::size_t>(p)];
    }
};

}  // namespace mvr
