#pragma once
// What the drums part box decides: which pattern file its block names and
// whether that file is a readable drum pattern, which optional hit groups the
// pattern uses (its rows), the pattern menu of the "Drums" folder, and the row
// toggles, on the box's own copy of the block. The box fills no defaults and
// ignores the initialised and recompute bytes.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "musiccreator/engine/DrumPatternFile.h"
#include "musiccreator/engine/MCCtrlBlock.h"

namespace mvr {

inline constexpr const char* kUndoPattern = "change event pattern";
inline constexpr const char* kBrowseCaption = "Browse...";
inline constexpr const char* kNoPatternCaption = "--";
inline constexpr const char* kUnusedRowCaption = "-";

// Item codes of the box; row i is kDrumsFirstRow + i.
enum DrumsItem : std::int32_t {
    kDrumsPatternButton = 1,
    kDrumsPlayButton = 3,
    kDrumsEditButton = 4,
    kDrumsFirstRow = 10,
};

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
// version, short, or counts that run past its end).
std::optional<DrumPatternGroups> ReadDrumPatternHeader(std::string_view FileName);

struct DrumsRow {
    std::string Caption = kUnusedRowCaption;
    bool Enabled = false;
    bool Checked = false;
};

class DrumsPartLogic {
public:
    std::function<void(const std::string& UndoCaption)> DataChanged;

    std::array<std::uint8_t, mcblock::kBytes>& Data() { return data_; }
    const std::array<std::uint8_t, mcblock::kBytes>& Data() const { return data_; }
    MCCtrlBlock Block() { return MCCtrlBlock(data_.data()); }
    void LoadData(const std::uint8_t* Source);

    // What the box shows.
    std::string PatternCaption = kNoPatternCaption;
    std::array<DrumsRow, kDrumOptionalGroups> Rows;
    const DrumPatternGroups& Groups() const { return groups_; }

    // Checks the named pattern file and shows it; a pattern that cannot be read
    // is dropped from the box's copy (ClearPattern) without a report.
    void UpdateView();
    void ClearPattern();

    // The pattern menu: "Browse...", "-", then the files of the "Drums" folder
    // in proper case (the captions the menu shows, from item 0).
    std::vector<std::string> PatternMenuCaptions() const;
    // The menu's result: true when "Browse..." was chosen (the browser opens).
    bool PatternMenuClosed(std::int32_t ClickedI, const std::vector<std::string>& Captions);
    // The browser's answer and its five optional-hit boxes.
    void BrowserClosed(bool PatSelected, const std::string& FileName,
                       const std::array<bool, kDrumOptionalGroups>& OptionalChecked);
    // The pattern "Edit..." opens, nothing for a new pattern.
    std::optional<std::string> PatternToEdit() const;
    // Switches optional row i (0..4); false when the row is disabled.
    bool ToggleRow(std::int32_t Row);

    void SetKey(std::int32_t Root, std::int32_t Mode);
    // Moves the block's root with the song key and reports it.
    void KeyChanged(std::int32_t Root, std::int32_t Mode);

private:
    void Report(const std::string& Caption) {
        if (DataChanged) DataChanged(Caption);
    }
    void ChoosePattern(const std::string& Name);

    std::array<std::uint8_t, mcblock::kBytes> data_{};
    DrumPatternGroups groups_;
    std::int32_t keyRoot_ = 0;
    std::int32_t keyMode_ = 0;
};

}  // namespace mvr
