#pragma once
// The drums part box's logic: which pattern file its block names and
// whether that file is a readable drum pattern, which optional hit groups the
// pattern uses (its rows), the pattern menu of the "Drums" folder, and the row
// toggles, on the box's own copy of the block. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "musiccreator/engine/DrumPatternFile.h"
#include "musiccreator/parts/PartBoxLogic.h"

namespace mvr {

inline constexpr const char* kUndoPattern = "change event pattern";
inline constexpr const char* kBrowseCaption = "Browse...";
inline constexpr const char* kNoPatternCaption = "--";
inline constexpr const char* kUnusedRowCaption = "-";
inline constexpr const char* kEditCaption = "Edit...";

// What the box takes from a pattern file's header and hits.
struct DrumPatternGroups {
    std::array<bool, kDrumOptionalGroups> GroupUsed{};
    std::array<std::string, kDrumOptionalGroups> GroupTitles;
};

// The groups of a pattern read from a file; nothing unless it was read whole
// and sound. Hits of group 0, or of a group outside 1..5, mark nothing.
std::optional<DrumPatternGroups> GroupsOfPattern(const DrumPatternRead& Read);

// Pattern FileName of the patterns folder's "Drums" folder, found without
// regard to case: nothing when the name is empty or names no ordinary file of
// that folder, or when the file is no whole drum pattern (wrong magic or
// version, short, or counts that run past its end). A damaged pattern is told
// to the user once, as the drum player tells it (NoteIfDamaged).
std::optional<DrumPatternGroups> ReadDrumPatternHeader(std::string_view FileName);

struct DrumsRow {
    std::string Caption = kUnusedRowCaption;
    bool Enabled = false;
    bool Checked = false;
};

class DrumsBoxLogic : public PartBoxLogic {
public:
    // Item codes, in hit-test order 1, 3, 4, then the rows 10 + i.
    static constexpr std::int32_t kPatternButton = 1;
    static constexpr std::int32_t kPlayButton = 3;
    static constexpr std::int32_t kEditButton = 4;
    static constexpr std::int32_t kFirstRow = 10;

    // Widths in pixels of a text in the pattern button's font and in the rows'
    // font; unset: 6 pixels a character.
    std::function<std::int32_t(const std::string&)> ButtonTextWidth;
    std::function<std::int32_t(const std::string&)> RowTextWidth;

    DrumsBoxLogic();

    // Checks the named pattern file and shows it; a pattern that cannot be read
    // is dropped from the box's copy (ClearPattern) without reporting the
    // block (a damaged one is told to the user once). No
    // defaults, and the initialised and recompute bytes stay as they are.
    void UpdateView() override;
    void ClearPattern();

    const std::string& PatternCaption() const { return patternCaption_; }
    // The pattern button's caption width + 5 (its face is 2 wider), but no
    // wider than the box leaves it: its face ends as far from the box's right
    // edge as it starts from the left (a box not sized yet: no limit).
    std::int32_t PatternButtonWidth() const { return buttonWidth_; }
    // The room the button leaves its caption (its width - 5); a caption wider
    // than that is shown cut, ending in an ellipsis.
    std::int32_t PatternCaptionRoom() const;
    bool PatternCaptionCut() const { return captionCut_; }
    // The "Edit..." button's width: 33, or its caption's width + 4 where that
    // is wider (the caption a pixel clear of the outline on each side).
    std::int32_t EditButtonWidth() const { return editWidth_; }
    const std::array<DrumsRow, kDrumOptionalGroups>& Rows() const { return rows_; }
    const DrumPatternGroups& Groups() const { return groups_; }

    // The pattern menu: "Browse...", "-", then the files of the "Drums" folder
    // in proper case.
    static std::vector<std::string> PatternMenuCaptions();
    // The menu's answer: true when "Browse..." was chosen (the browser opens);
    // a file is named, reported with "change event pattern" and shown.
    bool ChoosePattern(std::int32_t ClickedI, const std::vector<std::string>& Captions);
    // The browser's answer and its five optional-hit boxes.
    void BrowserClosed(bool PatSelected, const std::string& FileName,
                       const std::array<bool, kDrumOptionalGroups>& OptionalChecked);
    // The pattern "Edit..." opens; nothing for a new pattern.
    std::optional<std::string> PatternToEdit() const;
    // Switches optional row i (0..4), reported with "change event pattern";
    // false when the row is disabled.
    bool ToggleRow(std::int32_t Row);

protected:
    void Resized() override { FitItems(); }

private:
    std::int32_t Measure(const std::function<std::int32_t(const std::string&)>& Width, const std::string& Text) const;
    void FitItems();

    std::string patternCaption_ = kNoPatternCaption;
    std::int32_t buttonWidth_ = 0;
    bool captionCut_ = false;
    std::int32_t editWidth_ = 33;
    std::array<DrumsRow, kDrumOptionalGroups> rows_;
    DrumPatternGroups groups_;
};

}  // namespace mvr
