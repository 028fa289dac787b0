#pragma once
// What the drum pattern browser ("Pattern Selection") decides: the groups and
// names of the drum pattern files, the listening tempo, and the listening
// itself (one bar of the chosen pattern on the engine's drum player, on
// channel-table slot 102, from a clock of its own).
//
// Names. A file name of the form group + "-" + name places the pattern in that
// group: the group is the text before the first "-", trimmed and lower-cased;
// the name is the text between the first and the second "-" (or the end),
// trimmed. A name without "-", or with an empty group text, is in the group
// "--" (group 0). Named groups take 1, 2, ... in the order the listing first
// meets them.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/VGetTickCount.h"

namespace mvr {

class mc_DrumsClass;

inline constexpr const char* kNoGroupCaption = "--";
inline constexpr const char* kSelectPatternMessage = "Please select a pattern";
inline constexpr std::int32_t kBrowserMinBPM = 30;
inline constexpr std::int32_t kBrowserMaxBPM = 250;
inline constexpr std::int32_t kBrowserBPMStep = 5;
inline constexpr std::int32_t kBrowserOptionalHits = 5;
inline constexpr double kBrowserBarBeats = 4.0;
inline constexpr std::int32_t kScratchSlot_DrumBrowser = 102;

struct DrumPatternEntry {
    std::string Name;      // as the file name gives it (trimmed)
    std::string FileName;  // the file's whole name
    std::int32_t GroupIndex = 0;
};

// The pattern lists of a folder listing.
class DrumPatternNames {
public:
    // Builds the lists from the file names in listing order.
    void FillPatternList(const std::vector<std::string>& FileNames);

    std::vector<DrumPatternEntry> PatternList;
    // Entry 0 stays empty and stands for "--"; then the named groups (lower case).
    std::vector<std::string> GroupNames{std::string()};
    std::int32_t GroupCount = 0;
    std::int32_t LastPatternI() const { return static_cast<std::int32_t>(PatternList.size()) - 1; }

    // "Group:" rows: "--", then each named group with capitalised words.
    std::vector<std::string> GroupRows() const;
    // The entries of group Row in list order (the "Pattern:" rows' RowMap).
    std::vector<std::int32_t> RowMap(std::int32_t Row) const;
    // "Pattern:" rows of group Row: the entries' names with capitalised words.
    std::vector<std::string> PatternRows(std::int32_t Row) const;
};

// The names of the ordinary files of the patterns folder's "Drums" folder,
// sorted without regard to case; empty when the folder is missing.
std::vector<std::string> DrumPatternFileNames();

// The listening tempo after Enter in the tempo box (Delta 0) or "+" and "-"
// (Delta ±5): the tempo the box holds, digits only within 30..250, moved by
// Delta and held within 30..250. A box that holds none (empty, out of range)
// is refused: the tempo listened to now, Current, is moved instead.
std::int32_t PreviewBPMFromText(const std::string& Text, std::int32_t Current, std::int32_t Delta);

// Listening to one bar of a pattern.
class DrumPatternListening {
public:
    using Clock = std::function<std::int64_t()>;  // milliseconds

    // Now defaults to the program's millisecond clock.
    explicit DrumPatternListening(Clock Now = {});
    ~DrumPatternListening();
    DrumPatternListening(const DrumPatternListening&) = delete;
    DrumPatternListening& operator=(const DrumPatternListening&) = delete;

    // Slot 102 made ready: in use, output 9, pan 64, intensity 80, patch 0,
    // channel ID -1000.
    static void PrepareChannel();

    // Stops listening and loads the pattern FileName into the player (one bar,
    // on slot 102); FileName goes blank-padded into the preview block.
    void Choose(const std::string& FileName);
    bool Chosen() const { return chosen_; }
    // The title of optional group i (0..4) in the loaded pattern, "-" when empty.
    std::string OptionalCaption(std::int32_t i) const;
    // Switches optional group i on or off at once.
    void SetOptional(std::int32_t i, bool On);

    // Starts the bar at beat 0 at the listening tempo; false with no pattern chosen.
    bool Start();
    // Ends listening: the player's sounding notes silenced.
    void Stop();
    // One timer tick: plays up to the clock's beat; at beat 4 the bar starts
    // again with Repeat, else listening ends. True while listening.
    bool Tick(bool Repeat);
    bool Listening() const { return listening_; }

    std::int32_t PreviewBPM() const { return bpm_; }
    // The listening tempo; while listening the bar restarts at it, the block
    // reloaded with the optional states Optional.
    void SetPreviewBPM(std::int32_t BPM, const std::array<bool, kBrowserOptionalHits>& Optional);

    // The 200-byte drums block the player is given (and the unused 201st byte).
    const std::array<std::uint8_t, 201>& PreviewBlock() const { return block_; }
    const mc_DrumsClass& Player() const { return *player_; }

private:
    void LoadBlock();
    void Restart();

    std::unique_ptr<mc_DrumsClass> player_;
    VGetTickCount clock_;
    std::array<std::uint8_t, 201> block_{};
    std::int32_t bpm_;
    bool chosen_ = false;
    bool listening_ = false;
};

}  // namespace mvr
