#pragma once
// What the drum pattern editor window decides, without its controls: the name
// box and its list, the row sounds, the group titles and check boxes, the tempo
// and align choices, loading, saving and deleting pattern files, and the looping
// preview. The window copies its controls from and to the members below and
// calls PreviewTick from a 1 ms timer while Previewing() is true.
//
// Patterns live in the "Drums" folder of the patterns folder, found without
// regard to case. A failed load leaves CurrentPatternFile empty (so the next
// save over that file asks first); a failed save shows "Error saving file" and
// changes neither the file, CurrentPatternFile nor the list.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "musiccreator/drums/DrumEditorFiles.h"
#include "model/OutputChannels.h"
#include "musiccreator/drums/DrumGridModel.h"

namespace mvr {

inline constexpr const char* kNewPatternName = "New pattern";
inline constexpr const char* kFirstTitle = "Title";
inline constexpr std::array<std::int32_t, kDrumRows> kNewPatternRowNotes{36, 40, 42, 46, 51, 59};
inline constexpr std::int32_t kLowestPreviewTempo = 20;
inline constexpr std::int32_t kHighestPreviewTempo = 250;
inline constexpr std::int32_t kTempoButtonStep = 10;
inline constexpr std::int64_t kPlayLineUpdateMs = 100;
// The align options' indexes are the grid's AlignMode.
inline constexpr std::int32_t kAlignNone = 0;
inline constexpr std::int32_t kAlignSixteenth = 1;
inline constexpr std::int32_t kAlignQuarter = 4;

// Note 27..87: the drum name after the last ":" of its DrumNames entry (the
// whole entry without a colon); empty outside 27..87 or for an empty entry.
std::string DrumSoundName(std::int32_t Note);

// What the window shows and keeps, and what its buttons do.
class DrumPatternEditorLogic {
public:
    using Clock = std::function<std::int64_t()>;  // milliseconds
    using NoteSender = std::function<void(std::int32_t Output, std::int32_t Note, std::int32_t Velocity)>;

    // `Grid` is the window's grid control's model; `Now` defaults to the
    // system's steady clock and `Send` to Midi_NoteOn.
    explicit DrumPatternEditorLogic(DrumGridModel& Grid, Clock Now = {}, NoteSender Send = {});

    // The controls' values.
    std::string NameText;                                      // Combo1's text
    std::vector<std::string> PatternList;                      // Combo1's list
    std::array<std::string, kDrumRows> RowCaptions;            // Command1(0..5)
    std::array<std::string, kDrumRows> RowNames;               // Text2(0..5)
    std::array<std::string, kDrumOptionalGroups> TitleTexts;   // Text4(0..4)
    std::array<bool, kDrumOptionalGroups> GroupChecked{};      // Check1(0..4)
    std::string TempoText = "120";                             // Text3
    std::int32_t AlignOption = kAlignSixteenth;                // the chosen Option1 index

    // The window's state.
    std::string CurrentPatternFile;
    bool PreviewStopped = true;
    DrumPatternBuffer Buffer;
    std::array<std::string, kDrumOptionalGroups> OptionalTitles;
    std::int32_t RowBeingPicked = 0;

    // The window's load: no preview, "1/16", the next editor counter, the list.
    void Load();
    // The Drums folder's files in proper case, sorted without regard to case.
    void FillDrumPatternList();
    void InitNewFile();
    // The pattern named in the name box; false (after the message) when it could not be read.
    bool LoadFile(std::int32_t SelectFile = -1);
    // Saves under the name in the name box; false when nothing was written.
    bool SaveFile();
    // Toolbar "Delete": asks, then deletes the named file; true when it was deleted.
    bool DeleteFile();
    // A temporary event file into the pattern buffer.
    void LoadData(const std::string& FileName);

    // Row 0..5 takes a note: its button shows the number, its name box the name.
    void SetRowNote(std::int32_t Row, std::int32_t Note);
    // The row's button caption as a note: a number (0 when it is none), rounded,
    // limited to 27..87.
    std::int32_t RowNote(std::int32_t Row) const;
    // The picker reported a note for RowBeingPicked.
    void frmSoundSel_Closed(std::int32_t NewSound);
    // A click on a row's name box.
    void PlayRowSound(std::int32_t Row) const;

    // "+" and "-": the tempo box's value moved by 10, limited to 20..250.
    void TempoUp() { StepTempo(kTempoButtonStep); }
    void TempoDown() { StepTempo(-kTempoButtonStep); }
    // The tempo box's value, digits only within 20..250, and written back; a box
    // that holds none (empty, out of range) is refused and shows the tempo it
    // held last again, which is taken (and which "+" and "-" then move).
    std::int32_t TakeTempo();
    // Chooses align option `Index` (0, 1 or 4): the grid's AlignMode.
    void ChooseAlign(std::int32_t Index);

    // Toolbar "Play": starts the preview; false (and nothing changes) while one runs.
    bool Play();
    // Toolbar "Stop", and closing the window: ends the preview, unlocks the grid
    // and hides the play line.
    void Stop();
    // One pass of the preview loop.
    void PreviewTick();
    // The clock reading at which the next pass has something to do: the next
    // hit is due, or the bar ends. Meaningful while Previewing().
    std::int64_t NextPreviewWorkMs() const;
    // True when the editor reads the machine's own clock (none was given).
    bool OnRealClock() const { return realClock_; }
    // Reads the clock.
    std::int64_t Now() const { return now_(); }
    bool Previewing() const { return previewing_; }
    float BarMs() const { return barMs_; }
    // The clock's reading when the bar now playing started; each hit is due
    // this much later: its time / the pattern's length x BarMs().
    std::int64_t BarStartMs() const { return barStart_; }

private:
    void StepTempo(std::int32_t By);
    std::array<std::int32_t, kDrumRows> TakeRowNotes();
    void PlayHit(const DrumHit& Hit, bool& CymbalTaken) const;

    DrumGridModel& grid_;
    bool realClock_ = false;
    Clock now_;
    NoteSender send_;

    // The preview, fixed at its start.
    bool previewing_ = false;
    // The tempo the box held last: the one kept when it holds none.
    std::int32_t tempo_ = 120;
    float barMs_ = 0;
    std::array<std::int32_t, kDrumRows> previewNotes_{};
    std::vector<DrumHit> previewHits_;
    std::vector<std::int64_t> dueMs_;  // one per hit, then the sentinel
    std::size_t next_ = 0;
    std::int64_t barStart_ = 0;
    std::int64_t lastLineUpdate_ = 0;
};

}  // namespace mvr
