// The events editor's zoom levels, snap grid, key chords, context submenus and
// the marks over the note area.

#include <cmath>
#include <cstdlib>
#include <string>
#include <variant>

#include "base/NoteNames.h"
#include "editors/events/EventsEditorModel.h"
#include "editors/events/EventsEditorRules.h"
#include "input/NotesStuff.h"
#include "model/ChannelClass.h"
#include "model/EventRecords.h"
#include "model/GlobalChannelsManager.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "platform/numeric/Rounding.h"

namespace mvr {

namespace {

// Keeps the editor's zoom table, snapping, key chords and popup menus, and draws the marks.
// InitZoomList has to run before ZoomTextOf or the zoom box can find a level, and it also sets the
// starting CurZoom. The menus are arrays that grow on demand and are reused, so each opening
// resets captions, ticks and visibility. UpdateMarksView reads the marks table with the current
// scroll and zoom and replaces the mark items in both the note area and the strip.
constexpr const char* kZoomLevels[] = {"2000 %", "1500 %", "1000 %", "850 %", "700 %", "500 %",
                                       "300 %",  "250 %",  "200 %",  "175 %", "150 %", "120 %",
                                       "100 %",  "90 %",   "80 %",   "70 %",  "50 %",  "40 %"};

// The chords on the degrees of a key: semitones above the key note and chord type.
struct KeyStep {
    std::uint8_t Offset;
    std::uint8_t Type;
};
// Type 0 is the major chord, the value BuildKeyChordList falls back to. With key note 7, the last
// step gives 7 + 11 = 18, which is pitch class 6 with type 1.
constexpr KeyStep kMajorKeySteps[7] = {{0, 0}, {2, 1}, {4, 1}, {5, 0}, {7, 0}, {9, 1}, {11, 1}};
constexpr KeyStep kMinorKeySteps[7] = {{0, 1}, {2, 1}, {3, 0}, {5, 1}, {7, 1}, {8, 0}, {10, 0}};

// Growing the array may move its entries, so a returned reference holds only until the next call
// that grows the same menu.
EventsEditorModel::MenuEntry& ElementAt(EventsEditorModel::MenuArray& menu, std::size_t k) {
    if (menu.size() <= k) menu.resize(k + 1);
    return menu[k];
}

// Writes all four fields, because the entry may be a hidden or ticked one left from an earlier
// opening.
void SetEntry(EventsEditorModel::MenuArray& menu, std::size_t k, std::string caption, bool checked) {
    auto& e = ElementAt(menu, k);
    e.Caption = std::move(caption);
    e.Checked = checked;
    e.Visible = true;
    e.Enabled = true;
}

}  // namespace

// ---- Zoom ----

void EventsEditorModel::InitZoomList() {
    std::int32_t slot = 0;
    for (const char* level : kZoomLevels) {
        ZoomEntry& z = ZoomTable[static_cast<std::size_t>(slot++)];
        z.ZoomText = level;
        // Cuts off the last two characters, the space and the percent sign, so each level's text
        // has to end in both. "150 %" gives 150, which is 21 pixels per beat.
        const double p = std::strtod(z.ZoomText.substr(0, z.ZoomText.size() - 2).c_str(), nullptr);
        z.BeatsPerPixel = static_cast<float>(1.0 / (p / 100.0 * 14.0));
        // -1 stands for true here, and the loop at the end compares with exactly that value.
        z.IsDefaultZoom = (p / 100.0 == 1.0) ? -1 : 0;
    }
    // An inclusive last index, which is why the loops over the table run with <=.
    ZoomLastIndex = slot - 1;
    ZoomComboItems.clear();
    for (std::int32_t i = 0; i <= ZoomLastIndex; ++i) ZoomComboItems.push_back(ZoomTable[static_cast<std::size_t>(i)].ZoomText);
    for (std::int32_t i = 0; i <= ZoomLastIndex; ++i) {
        const ZoomEntry& z = ZoomTable[static_cast<std::size_t>(i)];
        if (z.IsDefaultZoom != -1) continue;
        CurZoom = z.BeatsPerPixel;
        ZoomComboText = z.ZoomText;
    }
}

// The table holds floats, so the argument is narrowed before the exact comparison; a double of the
// same percentage would otherwise miss. A zoom that is not in the table gives an empty text.
std::string EventsEditorModel::ZoomTextOf(double Zoom) const {
    const float z = static_cast<float>(Zoom);
    std::string text;
    for (std::int32_t i = 0; i <= ZoomLastIndex; ++i)
        if (ZoomTable[static_cast<std::size_t>(i)].BeatsPerPixel == z) text = ZoomTable[static_cast<std::size_t>(i)].ZoomText;
    return text;
}

// ---- Grid and settings ----

double EventsEditorModel::SnapToGrid(double Time) const {
    if (!SnapOn) return Time;
    const std::int32_t division = Settings().GridDivision;
    // A grid the program never writes (0 or below) cannot snap.
    if (division <= 0) return Time;
    const double step = 1.0 / division;
    // Rounds down to the line at or before Time. With division 4 the step is 0.25 beats, and 1.3
    // becomes 1.25; floor also moves a negative time down, not towards zero.
    const double line = step * std::floor(Time / step);
    return Time != line ? line : Time;
}

// The inverse of SetGridFromMenuIndex: division 8 has the logarithm 3 and gives entry 5. Rounding
// removes the small error of the quotient of logarithms. A division of 0 or below is shown as
// entry 2, one line per beat.
std::int32_t EventsEditorModel::GridMenuIndex() const {
    const std::int32_t division = Settings().GridDivision;
    if (division <= 0) return 2;
    return ClampToLong(RoundHalfEven(std::log(static_cast<double>(division)) / std::log(2.0) + 2.0));
}

void EventsEditorModel::Align_SetAlignForDrums() { Settings().NewNoteLength = 0.5; }

// ---- Key chords ----

void EventsEditorModel::BuildKeyChordList() {
    for (std::size_t i = 0; i < 7; ++i) KeyChords[i].ChordType = 0;
    const KeyStep* steps = MCSong.KeyMode == 0 ? kMajorKeySteps : MCSong.KeyMode == 1 ? kMinorKeySteps : nullptr;
    if (!steps) return;  // an unknown mode: the notes stay, every chord major
    for (std::size_t i = 0; i < 7; ++i) {
        // The sum may pass the octave: key note 9 with offset 3 gives 12, which is stored as pitch
        // class 0.
        KeyChords[i].ChordNote = static_cast<std::uint8_t>(Get_PitchClass(MCSong.KeyNote + steps[i].Offset));
        KeyChords[i].ChordType = steps[i].Type;
    }
}

// A slot out of range, also a negative one, makes at() throw instead of reading beside the table.
std::string EventsEditorModel::KeyChordCaption(std::int32_t Slot) const {
    const KeyChord& c = KeyChords.at(static_cast<std::size_t>(Slot));
    return ChordCaption(c.ChordNote, c.ChordType);
}

// ---- Submenus ----

void EventsEditorModel::PrepareVolumeMenu(MenuArray& Menu, std::int32_t CommonVolume) {
    // Entries left from a longer menu are hidden, not removed; SetEntry shows again those that are
    // needed. Entry 0 can stay visible because the first preset overwrites it.
    for (std::size_t i = 1; i < Menu.size(); ++i) Menu[i].Visible = false;
    std::size_t k = 0;
    // -1 means that there is no common volume to tick. Otherwise pending stays true until the
    // volume has found its place.
    bool pending = CommonVolume != -1;
    for (std::size_t i = 0; i < VolumePresets.size(); ++i) {
        SetEntry(Menu, k, std::to_string(VolumePresets[i]), false);
        if (pending) {
            if (CommonVolume == VolumePresets[i]) {
                Menu[k].Checked = true;
                pending = false;
            } else if (i + 1 < VolumePresets.size() && VolumePresets[i + 1] < CommonVolume) {
                ++k;
                // This relies on presets in descending order: between neighbours 100 and 80, a
                // volume of 90 gets its own ticked entry after the 100.
                SetEntry(Menu, k, std::to_string(CommonVolume), true);
                pending = false;
            }
        }
        ++k;
    }
    if (pending) {  // below the last preset
        SetEntry(Menu, k, std::to_string(CommonVolume), true);
        ++k;
    }
    SetEntry(Menu, k, "-", false);
    SetEntry(Menu, k + 1, "...", false);
}

// The list is filled once, in table order, so an entry's index is its chord type. The separator
// and "custom" have to remain the last two entries, since ShowQChordMenu finds them by position.
void EventsEditorModel::ResetChordTypeMenu() {
    if (Mnu_Sub_ChordType.empty()) {
        for (std::int32_t t = 0; t <= ChordTypeLastIndex && t < kChordTypeSlots; ++t)
            Mnu_Sub_ChordType.push_back(MenuEntry{ChordTypeTable[static_cast<std::size_t>(t)].Name});
        Mnu_Sub_ChordType.push_back(MenuEntry{"-"});
        Mnu_Sub_ChordType.push_back(MenuEntry{"custom"});
    }
    for (auto& e : Mnu_Sub_ChordType) e.Checked = false;
}

// Looks for the one chord type shared by the selected QChord events. With none selected or with
// differing types, no entry is ticked.
void EventsEditorModel::ShowQChordMenu() {
    std::int32_t common = -1;
    bool mixed = false;
    if (CC) {
        ViewRecords.ForEachUsed([&](std::int32_t, const EventViewRecord& r) {
            // Returning leaves only this record's visit; once mixed is set, the remaining records
            // are skipped.
            if (mixed || r.Selected == 0 || r.Kind != EventType_QChord) return;
            double start = 0.0;
            std::int32_t type = -1, id = 0;
            EventData data;
            if (CC->ReadEvent(CC->GetEvent_I(r.EventID), start, type, id, data) < 0) return;
            const auto* q = std::get_if<const QChordData*>(&data);
            if (!q || !*q) return;
            const std::int32_t t = (*q)->ChordType;
            if (common == -1)
                common = t;
            else if (t != common)
                mixed = true;
        });
    }
    ResetChordTypeMenu();
    MenuEntry& custom = Mnu_Sub_ChordType.back();
    custom.Enabled = false;
    if (!mixed && common == kCustomChordType) {
        custom.Checked = true;
        // The custom entry can be chosen only when the selection already shares a custom chord.
        custom.Enabled = true;
    } else if (!mixed && common >= 0 && common + 2 < static_cast<std::int32_t>(Mnu_Sub_ChordType.size())) {
        // The test with + 2 above keeps the index off the separator and "custom": with 22 entries,
        // 19 is the highest type ticked.
        Mnu_Sub_ChordType[static_cast<std::size_t>(common)].Checked = true;
    }
    OpenQChordMenu();
}

// ---- Marks ----

std::int32_t EventsEditorModel::TextWidth(DrawnFont Font, const std::string& Caption) const {
    // An estimate with a fixed width per character: a five-letter mark name counts as 35 pixels, a
    // label as 30.
    return static_cast<std::int32_t>(Caption.size()) * (Font == DrawnFont::Mark ? 7 : 6);
}

void EventsEditorModel::UpdateMarksView() {
    if (ViewPending) return;  // the pending redraw draws the marks
    const double left = ScrollX * CurZoom;
    const double right = ContainerWidth * CurZoom + left;
    DrawnList& area = Items[DrawnPane::NoteArea];
    DrawnList& strip = Items[DrawnPane::MarksStrip];
    std::erase_if(area, [](const DrawnItem& d) { return d.Kind == DrawnKind::MarkBand; });
    std::erase_if(strip, [](const DrawnItem& d) { return d.Kind == DrawnKind::MarkBand || d.Kind == DrawnKind::MarkLabel; });

    // The bands over the note area go to its bottom, the last drawn lowest.
    for (std::int32_t slot = 0; slot < kMarksSlots; ++slot) {
        const MarkRecord& m = MarksTable[static_cast<std::size_t>(slot)];
        if (m.InUse != -1) continue;
        // An end of -1.0 denotes a mark at a single point instead of a stretch of time.
        const bool isArea = m.EndPos != -1.0;
        // A stretch is drawn as soon as it overlaps the view, even if both ends lie outside; a
        // point has to lie within the view, edges included.
        if (isArea ? !(m.StartPos <= right && m.EndPos >= left) : !(left <= m.StartPos && m.StartPos <= right)) continue;
        const std::int32_t x = ClampToLong(RoundHalfEven((m.StartPos - left) / CurZoom));
        const std::int32_t labelWidth = TextWidth(DrawnFont::Mark, m.Name);
        // A point mark has no length, so its band in the strip is made just wide enough for the
        // name.
        const std::int32_t w = isArea ? ClampToLong(RoundHalfEven((m.EndPos - m.StartPos) / CurZoom)) : labelWidth + 4;
        const Rgb colour = RgbOf(m.Colour);
        const Rgb border = MarkBorderColour(m.Colour);

        DrawnItem line;
        line.Kind = DrawnKind::MarkBand;
        line.Style = DrawnStyle::Filled;
        line.Opaque = false;  // border only
        line.X = x;
        line.Y = 0;
        line.W = isArea ? w : 1;
        line.H = kNoteAreaHeight;
        line.Fill = colour;
        line.Border = border;
        line.Tag = slot;
        area.insert(area.begin(), line);

        DrawnItem band;
        band.Kind = DrawnKind::MarkBand;
        band.Style = DrawnStyle::Filled;
        band.X = x;
        band.W = w;
        band.H = kMarksStripHeight;
        band.Fill = colour;
        band.Border = border;
        band.Tag = slot;
        strip.push_back(band);

        DrawnItem label;
        label.Kind = DrawnKind::MarkLabel;
        label.Style = DrawnStyle::Text;
        label.Font = DrawnFont::Mark;
        label.Align = -1;
        label.Y = 1;
        label.H = 13;
        label.W = labelWidth;
        label.Fill = Rgb{255, 255, 255};
        label.Text = Rgb{0, 0, 0};
        label.Bordered = false;
        label.Caption = m.Name;
        label.Tag = slot;
        if (x >= 0) {
            label.X = x + 2;
        } else {
            const std::int32_t inView = w - std::abs(x);
            // For a band that begins left of the view, the name sticks to the left edge while
            // there is room, then is pushed out by the band's end. With labelWidth 35, 200 visible
            // pixels give X 2, while 20 give 20 - 37 = -17.
            label.X = labelWidth + 20 < inView ? 2 : inView - (labelWidth + 2);
        }
        strip.push_back(label);
    }
    ItemsChanged();
}

}  // namespace mvr
