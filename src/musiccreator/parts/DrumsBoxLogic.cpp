/*
 * Shows the drum pattern named by the box's block and lays out the items around its captions.
 * UpdateView reads the pattern file, turns its hits into enabled rows, then measures the captions
 * and signals the change; a pattern that cannot be read is dropped and the view is built again
 * without one. Menu and browser choices write the block, report it and then go through UpdateView,
 * while a row toggle changes its row and the block directly. In the block, -1 stands for a set
 * pattern or a checked option.
 */
#include "musiccreator/parts/DrumsBoxLogic.h"

#include <algorithm>

#include "input/KeyboardLayouts.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/window/DrumPatternBrowserLogic.h"
#include "platform/text/Encoding.h"

namespace mvr {

namespace {

// A name of one file inside the "Drums" folder: no folder part, not hidden.
bool IsPatternFileName(std::string_view Name) {
    // The empty test must come first, since front() needs a character. The leading dot also rules
    // out "." and "..".
    return !Name.empty() && Name.front() != '.' && Name.find_first_of("/\\") == std::string_view::npos;
}

}  // namespace

std::optional<DrumPatternGroups> GroupsOfPattern(const DrumPatternRead& Read) {
    if (Read.Status != DrumPatternStatus::Ok) return std::nullopt;
    DrumPatternGroups out;
    out.GroupTitles = Read.Pattern.OptionalTitles;
    // Groups count from 1 and the array from 0, so a hit of group 3 marks GroupUsed[2]. One hit is
    // enough to make a group used.
    for (const DrumHit& h : Read.Pattern.Hits)
        if (h.OptionalGroup >= 1 && h.OptionalGroup <= kDrumOptionalGroups) out.GroupUsed[h.OptionalGroup - 1u] = true;
    return out;
}

std::optional<DrumPatternGroups> ReadDrumPatternHeader(std::string_view FileName) {
    if (!IsPatternFileName(FileName)) return std::nullopt;
    const std::optional<DrumPatternRead> read = ReadDrumPatternFile(FileName);
    if (!read) return std::nullopt;
    // A damaged pattern shows as none, and the user learns why.
    NoteIfDamaged(*read);
    return GroupsOfPattern(*read);
}

namespace {
// Row i starts at kRowTop + kRowStep * i, which gives 40, 56, 72, 88 and 104, the same tops the
// constructor lists.
constexpr std::int32_t kRowLeft = 16;
constexpr std::int32_t kRowTop = 40;
constexpr std::int32_t kRowStep = 16;
constexpr std::int32_t kRowHeight = 14;
constexpr std::int32_t kRowCaptionLeft = 36;
constexpr std::int32_t kButtonPadding = 5;
// The pattern button's face starts 7 pixels in from the box's left edge and
// ends as far in from its right edge: 7 + 2 more of the face, 7 after it.
constexpr std::int32_t kButtonSpare = 16;
}  // namespace

DrumsBoxLogic::DrumsBoxLogic()
    : PartBoxLogic({{kPatternButton, 7, 4, 41, 17},
                    {kPlayButton, 4, 124, 25, 17},
                    {kEditButton, 37, 124, 33, 17},
                    {kFirstRow + 0, kRowLeft, 40, 15, 14},
                    {kFirstRow + 1, kRowLeft, 56, 15, 14},
                    {kFirstRow + 2, kRowLeft, 72, 15, 14},
                    {kFirstRow + 3, kRowLeft, 88, 15, 14},
                    {kFirstRow + 4, kRowLeft, 104, 15, 14}},
                   0) {
    // The captions exist only once the base class is built, so the measured areas are set here. No
    // width callback is set yet, so "--" measures 12 pixels and the button 17.
    FitItems();
}

std::int32_t DrumsBoxLogic::Measure(const std::function<std::int32_t(const std::string&)>& Width,
                                    const std::string& Text) const {
    if (Width) return Width(Text);
    // Two bytes make one UTF-16 unit, so an accented letter stored as two UTF-8 bytes still counts
    // once if it is a single unit.
    return static_cast<std::int32_t>(text::Utf8ToUtf16Le(Text).size() / 2) * 6;
}

void DrumsBoxLogic::FitItems() {
    const std::int32_t natural = Measure(ButtonTextWidth, patternCaption_) + kButtonPadding;
    // In a box 100 wide the limit is 84: a caption of 90 wants 95, gets 84 and is cut to a room of
    // 79. The inner max keeps that room from going below 0 in a very narrow box.
    buttonWidth_ = Width() > 0 ? std::min(natural, std::max(Width() - kButtonSpare, kButtonPadding)) : natural;
    captionCut_ = buttonWidth_ < natural;
    editWidth_ = std::max(33, Measure(ButtonTextWidth, kEditCaption) + 4);
    SetItemArea({kEditButton, 37, 124, editWidth_, 17});
    SetItemArea({kPatternButton, 7, 4, buttonWidth_ + 2, 17});
    for (std::int32_t i = 0; i < kDrumOptionalGroups; ++i)
        SetItemArea({kFirstRow + i, kRowLeft, kRowTop + kRowStep * i,
                     kRowCaptionLeft + Measure(RowTextWidth, rows_[static_cast<std::size_t>(i)].Caption) - kRowLeft,
                     kRowHeight});
}

std::int32_t DrumsBoxLogic::PatternCaptionRoom() const { return buttonWidth_ - kButtonPadding; }

void DrumsBoxLogic::UpdateView() {
    const MCCtrlBlock b(block_.data());
    if (b.PatternSet() == -1) {
        const std::string name = b.PatternName();
        const std::optional<DrumPatternGroups> groups = ReadDrumPatternHeader(name);
        if (!groups) {
            // ClearPattern calls UpdateView again, which takes the branch without a pattern and
            // finishes the view, so this outer call must stop here.
            ClearPattern();
            return;
        }
        groups_ = *groups;
        patternCaption_ = name;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            DrumsRow& row = rows_[i];
            row.Enabled = groups_.GroupUsed[i];
            row.Caption = row.Enabled ? groups_.GroupTitles[i] : kUnusedRowCaption;
            // A row is checked only if the pattern uses its group; an option value left in the
            // block for an unused group stays there unseen.
            row.Checked = row.Enabled && b.OptionalValue(static_cast<std::int32_t>(i) + 1) == -1;
        }
    } else {
        groups_ = {};
        patternCaption_ = kNoPatternCaption;
        rows_ = {};
    }
    // The areas depend on the captions just set, so they are fitted before the change is
    // signalled.
    FitItems();
    Changed();
    EndUpdateView();
}

void DrumsBoxLogic::ClearPattern() {
    // Any value other than -1 ends the recursion with UpdateView; the stored name is left as it
    // is.
    MCCtrlBlock(block_.data()).SetPatternSet(0);
    UpdateView();
}

std::vector<std::string> DrumsBoxLogic::PatternMenuCaptions() {
    // ChoosePattern relies on this order: 0 opens the browser, 1 is the separator and files start
    // at 2.
    std::vector<std::string> captions{kBrowseCaption, "-"};
    for (const std::string& name : DrumPatternFileNames())
        if (IsPatternFileName(name)) captions.push_back(ProperCase(name));
    return captions;
}

bool DrumsBoxLogic::ChoosePattern(std::int32_t ClickedI, const std::vector<std::string>& Captions) {
    if (ClickedI == 0) return true;
    if (ClickedI < 2 || ClickedI >= static_cast<std::int32_t>(Captions.size())) return false;
    MCCtrlBlock b(block_.data());
    b.SetPatternSet(-1);
    b.SetPatternName(Captions[static_cast<std::size_t>(ClickedI)]);
    // The report goes out before the file is read, so it carries the chosen name even if
    // UpdateView then drops the pattern.
    Report(kUndoPattern);
    UpdateView();
    return false;
}

void DrumsBoxLogic::BrowserClosed(bool PatSelected, const std::string& FileName,
                                  const std::array<bool, kDrumOptionalGroups>& OptionalChecked) {
    if (!PatSelected) return;
    MCCtrlBlock b(block_.data());
    b.SetPatternSet(-1);
    b.SetPatternName(FileName);
    for (std::int32_t g = 1; g <= kDrumOptionalGroups; ++g)
        b.SetOptionalValue(g, OptionalChecked[static_cast<std::size_t>(g - 1)] ? -1 : 0);
    Report(kUndoPattern);
    UpdateView();
}

std::optional<std::string> DrumsBoxLogic::PatternToEdit() const {
    const ConstMCCtrlBlock b(block_.data());
    if (b.PatternSet() != -1) return std::nullopt;
    return b.PatternName();
}

bool DrumsBoxLogic::ToggleRow(std::int32_t Row) {
    if (Row < 0 || Row >= kDrumOptionalGroups) return false;
    DrumsRow& row = rows_[static_cast<std::size_t>(Row)];
    if (!row.Enabled) return false;
    row.Checked = !row.Checked;
    // Rows count from 0 and option values from 1, so row 0 writes option 1.
    MCCtrlBlock(block_.data()).SetOptionalValue(Row + 1, row.Checked ? -1 : 0);
    Changed();
    Report(kUndoPattern);
    return true;
}

}  // namespace mvr
