#pragma once
// What the arranger's chord ruler does, without its controls: setting a bar's
// chord (the Auto lanes get their missing event for the bar, or have the events
// that followed the old chord re-chorded), adding a bar's events to lanes, the
// "..." button's chord menu, selecting bars by clicks on their labels, and
// dragging the selected bars with their events to another place. The window
// owns one, feeds it the labels' mouse events in ruler-strip pixels and shows
// what it answers. Works on the song (MCSong). Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "musiccreator/engine/MusicCreatorSong.h"
#include "musiccreator/window/ChordDialogLogic.h"

namespace mvr::arranger {

inline constexpr const char* kChangeChordCaption = "change chord";
inline constexpr const char* kMoveBarsCaption = "Undo move bars";
inline constexpr const char* kNoChordEntry = "--";

class ChordRulerLogic {
public:
    // What the ruler asks of the window (unset: nothing happens).
    // The hidden part editor of the event's lane style recomputes its block
    // (the block comes back into the event before it returns).
    std::function<void(std::int32_t EventI)> LoadWorkerCtrl;
    // The whole redraw; unset: the arranger host's, when one is installed.
    std::function<void()> Update_View;
    // The chord labels redrawn (colours and captions).
    std::function<void()> View_UpdateChordBar;
    // The box showing this event is painted unselected.
    std::function<void(std::int32_t EventID)> UnselectEventBox;

    // --- State ---
    std::int32_t MenuBarN = 0;
    std::array<InKeyChord, 7> KeyChords{};
    std::int32_t OldBarChordNote = 0;
    std::int32_t OldBarChordType = 0;
    std::int32_t BarDrag_FirstBar = -1;
    std::int32_t BarDrag_LabelI = -1;
    bool BarDrag_Active = false;
    std::int32_t BarDrag_StartX = 0;
    std::int32_t BarDrag_LastX = 0;
    std::int32_t BarDrag_Offset = 0;
    bool BarDrag_UndoDone = false;
    std::int32_t BarClick_Button = 0;  // 1 left, 2 right
    std::int32_t BarClick_Shift = 0;   // 1 Shift, 2 Ctrl, 4 Alt
    bool BarClick_Allowed = false;

    // --- Chords ---
    // The target of the set-bar-chord message: the undo step "change chord",
    // the bar's chord (its old one kept as OldBarChord...), MenuBarN, the bar's
    // events on every Auto lane, the redraw. A bar outside the array, or an undo
    // step that cannot be recorded, change nothing (false).
    bool BarNotes_SetChord(std::int32_t BarN, std::int32_t ChordNote, std::int32_t ChordType);
    // The bar's events: on every used lane with Auto on (ChannelI -1) or on lane
    // ChannelI alone. A lane without an event starting in the bar gets a 4-beat
    // event at its start when the lane is free there (an earlier event reaching
    // at most 0.3 beat into the bar is cut at the bar line), with the bar's chord,
    // recomputed by its style's editor. With ChannelI -1, a lane's events of the
    // bar in the old chord take the bar's chord. Returns how many events were
    // added or re-chorded.
    std::int32_t AddBarEvents(std::int32_t BarN, std::int32_t ChannelI);

    // The "..." button of a bar's label: the song key's chords into KeyChords,
    // MenuBarN = Bar, and the captions of the chord menu's entries 0..7 ("--",
    // then the seven chords).
    std::array<std::string, 8> ChordButton_Click(std::int32_t Bar);
    // The chord of in-key entry Entry (1..7) of that menu; false for another entry.
    bool InKeyEntryChord(std::int32_t Entry, std::int32_t& ChordNote, std::int32_t& ChordType) const;

    // --- Selection (a click on a bar's label, acting only when BarClick_Allowed) ---
    // What the window does after a click.
    enum class ClickAnswer { Nothing, Redrawn, ShowBarMenu };
    // The click that follows a release on the label of Bar.
    ClickAnswer Label_Click(std::int32_t Bar);

    // --- Drag (pointer x in ruler-strip pixels; buttons and shift as codes) ---
    void Label_MouseDown(std::int32_t LabelI, double X);
    // True when the bars moved (the window was redrawn).
    bool Label_MouseMove(std::int32_t Buttons, double X, std::int32_t PixelsPerBeat);
    void Label_MouseUp(std::int32_t Button, std::int32_t Shift);
    // Esc: during a drag, bars and events back as at the press, the rest of
    // the press ignored, the redraw; an undo step already recorded stays. True
    // when a drag was cancelled.
    bool Escape();
    // Puts the selected bars (as at the press) Offset bars from where they were,
    // the other bars around them, each event of a bar at the press with its bar.
    void Bars_MoveSelection(std::int32_t Offset);

private:
    struct BarAtPress {
        BarsData Record;
        std::int32_t Index = 0;
    };
    struct EventAtPress {
        std::size_t Index = 0;
        std::int32_t ID = 0;
        std::int32_t Bar = -1;  // -1: the event stays where it is
        float Start = 0.0f;
        float Offset = 0.0f;
        float Length = 0.0f;
    };
    void TakeSnapshot();
    void Redraw();
    void ClearEventSelection();
    std::vector<BarAtPress> sel_;
    std::vector<BarAtPress> other_;
    std::vector<EventAtPress> events_;
    bool snapshotSincePress_ = false;
};

}  // namespace mvr::arranger
