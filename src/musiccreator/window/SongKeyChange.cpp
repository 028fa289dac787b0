/*
 * Carries a key change through the global MCSong: it checks the request, records the undo step,
 * then moves the parts, the bar chords, the stored key and the notes, and refreshes the display.
 * The old key and mode are read before the song is written, since the shift and the part callback
 * both need them. The window's share arrives as optional callbacks, and an empty one is skipped
 * while the rest goes on. The keyboard tuning depends only on the new key, so it can also be set
 * without moving the song.
 */
#include "musiccreator/window/SongKeyChange.h"

#include <exception>

#include "base/NoteNames.h"
#include "base/Settings.h"
#include "base/TextRoutines.h"
#include "input/KeyMap.h"
#include "input/KeyboardLayouts.h"
#include "input/NotesStuff.h"
#include "input/StyleKeys.h"
#include "model/UndoPush.h"
#include "model/ViewInterfaces.h"
#include "musiccreator/engine/MCArranger.h"
#include "musiccreator/engine/MusicCreatorSong.h"

namespace mvr::arranger {

namespace {

constexpr std::uint8_t kNoChordRoot = 255;

void FollowSongKeyWithKeyboard(std::int32_t Key, std::int32_t Mode) {
    if (!MenuChecks.KeyboardTuning_MatchSongKey) return;
    KeyboardTuning = SongKeyMajorRoot(Key, Mode);
    KeyboardTuning_Changed();
}

// Unlocks the drawing however the change ends.
struct DrawingLock {
    explicit DrawingLock(const SongKeyChangeSteps& s) : steps(s) {
        if (steps.LockDrawing) steps.LockDrawing(true);
    }
    ~DrawingLock() {
        if (steps.LockDrawing) steps.LockDrawing(false);
    }
    // A reference, so the steps must outlive the lock.
    const SongKeyChangeSteps& steps;
};

}  // namespace

std::int32_t SongKeyShift(std::int32_t OldKey, std::int32_t OldMode, std::int32_t NewKey, std::int32_t NewMode) {
    // Going from root 11 to root 0 gives -11, so notes drop eleven semitones instead of rising
    // one.
    return SongKeyMajorRoot(NewKey, NewMode) - SongKeyMajorRoot(OldKey, OldMode);
}

void TransposeBarChords(std::int32_t Shift) {
    auto& bars = MCSong.Bars;
    const std::int32_t last = LastBarInArray();
    // The last index is inclusive; a value of -1 would skip the loop.
    for (std::int32_t k = 0; k <= last; ++k) {
        BarsData& b = bars[static_cast<std::size_t>(k)];
        // HasChord is set as -1, not 1. The 255 marker must be skipped, because folding would make
        // it a real root: 255 + 2 = 257, pitch class 5.
        if (b.HasChord != -1 || b.ChordNote == kNoChordRoot) continue;
        // The sum can be negative before it is folded: root 1 with shift -3 gives -2, pitch class
        // 10.
        b.ChordNote = static_cast<std::uint8_t>(Get_PitchClass(b.ChordNote + Shift));
    }
}

std::string SongKeyName(std::int32_t Key, std::int32_t Mode) {
    return PartRootName(Key) + (Mode == 0 ? " Major" : " Minor");
}

bool UpdateSongKey(std::int32_t NewKey, std::int32_t NewMode, bool SettingKeyCombos, const SongKeyChangeSteps& Steps) {
    if (NewKey < 0 || NewKey > 11 || NewMode < 0 || NewMode > 1) return false;
    // The result is false even when the tuning moves, because it reports on the song key alone.
    if (SettingKeyCombos) {
        FollowSongKeyWithKeyboard(NewKey, NewMode);
        return false;
    }
    // Recorded before the first write, so that undo restores the old key; a refusal returns before
    // the drawing is locked.
    if (!UndoPush(UndoPushKind::SongAndMC, "Change song key")) return false;
    const DrawingLock lock(Steps);
    const std::int32_t oldKey = MCSong.KeyNote;
    const std::int32_t oldMode = MCSong.KeyMode;
    const std::int32_t shift = SongKeyShift(oldKey, oldMode, NewKey, NewMode);

    // Every part's block, on screen or not; a failure leaves the rest as they are.
    if (Steps.PassEvent) {
        try {
            for (std::size_t i = 0; i < MCSong.Events.size(); ++i) {
                const MCData& e = MCSong.Events[i];
                if (e.Used == 0) continue;
                // An event names its lane by track ID, not by index, so the lane has to be looked
                // up for its style.
                const std::int32_t lane = FindChannelByTrackID(e.TrackID);
                if (lane < 0 || !LaneIsDrawn(MCSong.Channels[static_cast<std::size_t>(lane)])) continue;
                Steps.PassEvent(static_cast<std::int32_t>(i), MCSong.Channels[static_cast<std::size_t>(lane)].Style,
                                oldKey, oldMode, NewKey, NewMode);
            }
        } catch (const std::exception& ex) {
            // Only the loop ends here; the bars, the song key and the notes below still move.
            ConsoleLog(std::string("Change song key: the parts' keys stopped at an error: ") + ex.what());
        }
    }
    TransposeBarChords(shift);
    MCSong.KeyNote = NewKey;
    MCSong.KeyMode = NewMode;
    // Called after the new key is stored, so a callback that reads MCSong finds the new key.
    if (Steps.TransposeAll) Steps.TransposeAll(shift);
    if (Steps.Update_View) Steps.Update_View();
    if (MainWindowView* main = Views().Main) main->SetSongKeyText(SongKeyName(NewKey, NewMode));
    FollowSongKeyWithKeyboard(NewKey, NewMode);
    return true;
}

}  // namespace mvr::arranger
