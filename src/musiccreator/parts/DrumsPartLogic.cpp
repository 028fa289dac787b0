/*
 * Holds the drums part's copy of a block and derives from it the pattern caption and the rows of
 * optional hit groups. UpdateView reads the named file and falls back to an empty view if that
 * fails. Choices from the menu or the browser are written and reported first and shown afterwards.
 * The part also keeps the song key, so that a key change can move the block's chord note by the
 * same distance.
 */
#include "musiccreator/parts/DrumsPartLogic.h"

#include <algorithm>

#include "base/NoteNames.h"
#include "input/KeyboardLayouts.h"
#include "input/StyleKeys.h"
#include "musiccreator/window/DrumPatternBrowserLogic.h"
#include "platform/text/Encoding.h"

namespace mvr {

namespace {

// A name of one file inside the "Drums" folder: no folder part, not hidden.
bool IsPatternFileName(std::string_view Name) {
    // Refusing both kinds of slash keeps the name to a single file on every platform; the empty
    // test protects the call to front().
    return !Name.empty() && Name.front() != '.' && Name.find_first_of("/\\") == std::string_view::npos;
}

}  // namespace

std::optional<DrumPatternGroups> GroupsOfPattern(const DrumPatternRead& Read) {
    if (Read.Status != DrumPatternStatus::Ok) return std::nullopt;
    DrumPatternGroups out;
    out.GroupTitles = Read.Pattern.OptionalTitles;
    // Group 0 and groups above the limit are skipped, which also keeps the index in range: group 1
    // sets entry 0.
    for (const DrumHit& h : Read.Pattern.Hits)
        if (h.OptionalGroup >= 1 && h.OptionalGroup <= kDrumOptionalGroups) out.GroupUsed[h.OptionalGroup - 1u] = true;
    return out;
}

std::optional<DrumPatternGroups> ReadDrumPatternHeader(std::string_view FileName) {
    if (!IsPatternFileName(FileName)) return std::nullopt;
    const std::optional<DrumPatternRead> read = ReadDrumPatternFile(FileName);
    // No result here means nothing was read; a file that was read but has a status other than Ok
    // is turned away by GroupsOfPattern.
    if (!read) return std::nullopt;
    return GroupsOfPattern(*read);
}

// Source must hold at least mcblock::kBytes bytes. The caption and rows still show the former
// block until UpdateView runs.
void DrumsPartLogic::LoadData(const std::uint8_t* Source) { std::copy_n(Source, mcblock::kBytes, data_.begin()); }

void DrumsPartLogic::UpdateView() {
    const MCCtrlBlock b = Block();
    if (b.PatternSet() == -1) {
        const std::string name = b.PatternName();
        const std::optional<DrumPatternGroups> groups = ReadDrumPatternHeader(name);
        if (!groups) {
            // ClearPattern runs UpdateView itself with the pattern unset, so the rows and caption
            // are already reset on return.
            ClearPattern();
            return;
        }
        groups_ = *groups;
        PatternCaption = name;
        for (std::size_t i = 0; i < Rows.size(); ++i) {
            DrumsRow& row = Rows[i];
            row.Enabled = groups_.GroupUsed[i];
            // A used group shows the file's title for it, and an unused one shows a dash and
            // cannot be toggled.
            row.Caption = row.Enabled ? groups_.GroupTitles[i] : kUnusedRowCaption;
            row.Checked = row.Enabled && b.OptionalValue(static_cast<std::int32_t>(i) + 1) == -1;
        }
        return;
    }
    groups_ = {};
    PatternCaption = kNoPatternCaption;
    Rows = {};
}

void DrumsPartLogic::ClearPattern() {
    // Unsetting the pattern first is what stops UpdateView from trying the same file again and
    // calling back here without end.
    Block().SetPatternSet(0);
    UpdateView();
}

std::vector<std::string> DrumsPartLogic::PatternMenuCaptions() const {
    std::vector<std::string> captions{kBrowseCaption, "-"};
    for (const std::string& name : DrumPatternFileNames())
        if (IsPatternFileName(name)) captions.push_back(ProperCase(name));
    return captions;
}

bool DrumsPartLogic::PatternMenuClosed(std::int32_t ClickedI, const std::vector<std::string>& Captions) {
    if (ClickedI == 0) return true;
    // Index 1 is the separator, and a negative index means no choice; file captions start at 2.
    if (ClickedI < 2 || ClickedI >= static_cast<std::int32_t>(Captions.size())) return false;
    ChoosePattern(Captions[static_cast<std::size_t>(ClickedI)]);
    UpdateView();
    return false;
}

// Writes and reports the name without touching the caption or rows, so the caller has to run
// UpdateView afterwards.
void DrumsPartLogic::ChoosePattern(const std::string& Name) {
    MCCtrlBlock b = Block();
    b.SetPatternSet(-1);
    b.SetPatternName(Name);
    Report(kUndoPattern);
}

void DrumsPartLogic::BrowserClosed(bool PatSelected, const std::string& FileName,
                                   const std::array<bool, kDrumOptionalGroups>& OptionalChecked) {
    if (!PatSelected) return;
    MCCtrlBlock b = Block();
    b.SetPatternSet(-1);
    b.SetPatternName(FileName);
    // Option values are numbered from 1 and the browser's boxes from 0, hence g - 1.
    for (std::int32_t g = 1; g <= kDrumOptionalGroups; ++g)
        b.SetOptionalValue(g, OptionalChecked[static_cast<std::size_t>(g - 1)] ? -1 : 0);
    Report(kUndoPattern);
    UpdateView();
}

std::optional<std::string> DrumsPartLogic::PatternToEdit() const {
    const ConstMCCtrlBlock b(data_.data());
    if (b.PatternSet() != -1) return std::nullopt;
    return b.PatternName();
}

bool DrumsPartLogic::ToggleRow(std::int32_t Row) {
    if (Row < 0 || Row >= kDrumOptionalGroups) return false;
    DrumsRow& row = Rows[static_cast<std::size_t>(Row)];
    // A disabled row has no hits in the pattern, so neither the block nor the listener is touched.
    if (!row.Enabled) return false;
    row.Checked = !row.Checked;
    Block().SetOptionalValue(Row + 1, row.Checked ? -1 : 0);
    Report(kUndoPattern);
    return true;
}

void DrumsPartLogic::SetKey(std::int32_t Root, std::int32_t Mode) {
    keyRoot_ = Get_PitchClass(Root);
    keyMode_ = Mode != 0 ? 1 : 0;
}

void DrumsPartLogic::KeyChanged(std::int32_t Root, std::int32_t Mode) {
    MCCtrlBlock b = Block();
    const std::int32_t oldRef = SongKeyMajorRoot(keyRoot_, keyMode_);
    // With reference roots 0 and 10, chord note 5 becomes 15, pitch class 3. SetKey must follow,
    // because oldRef comes from the key it replaces.
    b.SetChordNote(static_cast<std::uint8_t>(Get_PitchClass(SongKeyMajorRoot(Root, Mode) + b.ChordNote() - oldRef)));
    SetKey(Root, Mode);
    Report("");
}

}  // namespace mvr
