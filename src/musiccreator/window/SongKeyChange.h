#pragma once
// The song key change of the arranger: the whole song moves so that every part
// keeps its place in the scale. The shift is the difference of the two keys'
// relative-major roots (A minor counts as C major), so a change between
// relative keys moves nothing. The chord ruler, the root of every part's
// settings block (through a part box of the part's style) and every MIDI
// channel's notes move by it, in one undo step "Change song key". The keyboard
// map can follow the key ("Match song key"). Main thread only.

#include <cstdint>
#include <functional>
#include <string>

namespace mvr::arranger {

// The new key's relative-major root minus the old key's: -11..+11, not folded.
std::int32_t SongKeyShift(std::int32_t OldKey, std::int32_t OldMode, std::int32_t NewKey, std::int32_t NewMode);

// The chord of every bar 0..pvUbound_BarsData that has one moves by Shift
// semitones (taken to a pitch class); its type stays. A bar marked as having no
// chord root (255) keeps it.
void TransposeBarChords(std::int32_t Shift);

// "D Major", "B Minor": the key's note name in the current notation.
std::string SongKeyName(std::int32_t Key, std::int32_t Mode);

// What a key change asks of the window.
struct SongKeyChangeSteps {
    // Drawing of the timeline locked (true) and unlocked again (false).
    std::function<void(bool Locked)> LockDrawing;
    // Event EventI's block through a part box of Style: the box learns the old
    // key, then the new one, and reports the moved block into the event
    // without an undo step. May throw: the remaining events then keep theirs.
    std::function<void(std::int32_t EventI, std::int32_t Style, std::int32_t OldKey, std::int32_t OldMode,
                       std::int32_t NewKey, std::int32_t NewMode)>
        PassEvent;
    // Every note of every MIDI channel moved by Shift semitones.
    std::function<void(std::int32_t Shift)> TransposeAll;
    // The window redrawn (its boxes rebuilt, its key boxes set).
    std::function<void()> Update_View;
};

// The key change to NewKey (0..11) and NewMode (0 major, 1 minor).
// With SettingKeyCombos (the window only shows the key in its boxes) nothing
// moves: with "Match song key" the keyboard tuning goes to the shown key.
// Otherwise: the undo step (none recorded: nothing changes), the drawing
// locked, every used event of a drawn lane through a box, the bars, the song
// key, the MIDI notes, the redraw, the main window's key label, the keyboard
// tuning with "Match song key", the drawing unlocked. A key or mode outside
// its range changes nothing. True when the song key was changed.
bool UpdateSongKey(std::int32_t NewKey, std::int32_t NewMode, bool SettingKeyCombos, const SongKeyChangeSteps& Steps);

}  // namespace mvr::arranger
