/*
 * Sorts drum pattern files into groups by their names and plays a chosen pattern as a one-bar
 * preview. DrumPatternNames builds the group and pattern lists, and its row numbers lead back to
 * entries of PatternList. DrumPatternListening writes the chosen file name into a control block,
 * loads that into its own drum player and drives it from its own clock. Choose must come before
 * Start, and Tick has to be called repeatedly while listening, since it both sends the notes and
 * ends or repeats the bar.
 */
#include "musiccreator/window/DrumPatternBrowserLogic.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "base/AppPaths_Class.h"
#include "base/TextRoutines.h"
#include "input/KeyboardLayouts.h"
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "musiccreator/engine/MCCtrlBlock.h"
#include "musiccreator/engine/PatternFiles.h"
#include "musiccreator/engine/mc_DrumsClass.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"

namespace mvr {

namespace {

constexpr std::int32_t kDrumOutput = 9;
constexpr std::uint8_t kBrowserPan = 64;
constexpr std::uint8_t kBrowserIntensity = 80;
constexpr std::int32_t kBrowserChannelID = -1000;

std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The text before the first '-' is the group and the text up to a second '-' is the name: "Rock -
// Slow one - v2" gives group "rock" and name "Slow one". Without a '-' the whole file name is the
// name. Groups are compared in lower case, so "Rock" and "ROCK" are one.
void DrumPatternNames::FillPatternList(const std::vector<std::string>& FileNames) {
    PatternList.clear();
    GroupNames.assign(1, std::string());
    GroupCount = 0;
    for (const std::string& file : FileNames) {
        DrumPatternEntry e;
        e.FileName = file;
        const std::size_t first = file.find('-');
        std::string group;
        if (first == std::string::npos) {
            e.Name = text::TrimBlanks(file);
        } else {
            group = text::ToLower(text::TrimBlanks(file.substr(0, first)));
            const std::size_t second = file.find('-', first + 1);
            e.Name = text::TrimBlanks(file.substr(first + 1, second == std::string::npos ? std::string::npos
                                                                                          : second - first - 1));
        }
        if (!group.empty()) {
            // Group numbers start at 1, in order of first appearance; slot 0 of GroupNames is a
            // filler that keeps index and number equal.
            std::int32_t g = 1;
            while (g <= GroupCount && GroupNames[static_cast<std::size_t>(g)] != group) ++g;
            if (g > GroupCount) {
                GroupNames.push_back(group);
                GroupCount = g;
            }
            e.GroupIndex = g;
        }
        PatternList.push_back(std::move(e));
    }
}

// The caption for patterns without a group takes row 0, so each further row number equals the
// GroupIndex that RowMap looks for.
std::vector<std::string> DrumPatternNames::GroupRows() const {
    std::vector<std::string> rows{kNoGroupCaption};
    for (std::int32_t g = 1; g <= GroupCount; ++g) rows.push_back(ProperCase(GroupNames[static_cast<std::size_t>(g)]));
    return rows;
}

// PatternRows walks this same map, so position n in the shown list is entry map[n] of PatternList.
std::vector<std::int32_t> DrumPatternNames::RowMap(std::int32_t Row) const {
    std::vector<std::int32_t> map;
    for (std::size_t i = 0; i < PatternList.size(); ++i)
        if (PatternList[i].GroupIndex == Row) map.push_back(static_cast<std::int32_t>(i));
    return map;
}

std::vector<std::string> DrumPatternNames::PatternRows(std::int32_t Row) const {
    std::vector<std::string> rows;
    for (std::int32_t i : RowMap(Row)) rows.push_back(ProperCase(PatternList[static_cast<std::size_t>(i)].Name));
    return rows;
}

// A missing patterns path or folder gives an empty list, not an error.
std::vector<std::string> DrumPatternFileNames() {
    std::vector<std::string> names;
    if (!AppPaths().HasPath("patterns")) return names;
    const std::optional<std::string> folder =
        fs::FindNoCase(fs::Join(AppPaths().GetPath("patterns"), kDrumPatternFolder));
    if (!folder) return names;
    for (const fs::FolderEntry& e : fs::ListFolder(*folder))
        if (!e.isFolder) names.push_back(e.name);
    return names;
}

// Text that gives no number within the limits falls back to Current. The clamp comes after Delta,
// so stepping past a limit stays on it.
std::int32_t PreviewBPMFromText(const std::string& Text, std::int32_t Current, std::int32_t Delta) {
    const std::int32_t from = TypedWholeNumber(Text, kBrowserMinBPM, kBrowserMaxBPM).value_or(Current);
    return std::clamp(from + Delta, kBrowserMinBPM, kBrowserMaxBPM);
}

DrumPatternListening::DrumPatternListening(Clock Now)
    : player_(std::make_unique<mc_DrumsClass>()),
      clock_(Now ? VGetTickCount::MsSource(std::move(Now)) : VGetTickCount::MsSource(SteadyMs), nullptr,
             [](float, std::int32_t, double, std::int32_t, double) {}),
      bpm_(SongBPM) {}

DrumPatternListening::~DrumPatternListening() { Stop(); }

// Fills the scratch slot that LoadBlock names as the player's channel.
void DrumPatternListening::PrepareChannel() {
    ChannelRecord& r = ChannelTable[kScratchSlot_DrumBrowser];
    r.InUse = -1;
    r.OutputIndex = kDrumOutput;
    r.Pan = kBrowserPan;
    r.Intensity = kBrowserIntensity;
    r.Patch = 0;
    r.ChannelID = kBrowserChannelID;
}

// Notes of the former pattern are muted before the player gets new data. Clearing the block first
// keeps settings of that pattern out of the new one.
void DrumPatternListening::Choose(const std::string& FileName) {
    Stop();
    block_.fill(0);
    MCCtrlBlock b(block_);
    b.SetInt16(mcblock::kPatternSet, -1);
    b.SetText(mcblock::kPatternName, FileName, mcblock::kNameChars);
    LoadBlock();
    chosen_ = true;
}

void DrumPatternListening::LoadBlock() {
    player_->StartTime = 0.0;
    player_->WorkChannelI = kScratchSlot_DrumBrowser;
    player_->LoadData(block_.data());
    player_->EvLength = kBrowserBarBeats;
}

std::string DrumPatternListening::OptionalCaption(std::int32_t i) const {
    const std::string title = player_->Extra_GetOptionalName(i);
    return title.empty() ? std::string("-") : title;
}

void DrumPatternListening::SetOptional(std::int32_t i, bool On) {
    player_->Extra_SetOptionalStatus(i, static_cast<std::int16_t>(On ? -1 : 0));
}

// Clock and player go back to the start together; resetting only one would leave the player's
// times out of step with the clock.
void DrumPatternListening::Restart() {
    clock_.CurBPM = bpm_;
    clock_.Factor = 1.0f;
    clock_.AddValue = 0.0;
    clock_.Reset();
    player_->StartTime = 0.0;
    player_->Extra_ReStart();
}

bool DrumPatternListening::Start() {
    if (!chosen_) return false;
    Restart();
    listening_ = true;
    return true;
}

// Mutes even when not listening, so Choose and the destructor can call it in any state.
void DrumPatternListening::Stop() {
    if (player_) player_->MuteActiveNotes();
    listening_ = false;
}

bool DrumPatternListening::Tick(bool Repeat) {
    if (!listening_) return false;
    const double t = clock_.GetTime();
    // Plays before testing for the end, so the player is still called with the time that closes
    // the bar.
    player_->Play(t);
    if (t >= kBrowserBarBeats) {
        if (Repeat) {
            Restart();
        } else {
            Stop();
        }
    }
    return listening_;
}

// When not listening, the tempo is only stored and the next Restart applies it. Otherwise the bar
// begins again at the new tempo: the block is loaded afresh, and the optional hits are set after
// that load and before the player restarts.
void DrumPatternListening::SetPreviewBPM(std::int32_t BPM, const std::array<bool, kBrowserOptionalHits>& Optional) {
    bpm_ = BPM;
    if (!listening_) return;
    clock_.CurBPM = bpm_;
    clock_.Factor = 1.0f;
    clock_.AddValue = 0.0;
    clock_.Reset();
    LoadBlock();
    for (std::int32_t i = 0; i < kBrowserOptionalHits; ++i) SetOptional(i, Optional[static_cast<std::size_t>(i)]);
    player_->Extra_ReStart();
}

}  // namespace mvr
