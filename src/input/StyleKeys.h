#pragma once
// Style keys: keys that play a Music Creator accompaniment part in the chord
// given to the key. The part's kind is the current channel's style and its
// manner comes from the style panel of the keyboard set-up window (clean guitar,
// distorted guitar and bass have one), which each channel keeps in its style
// settings. Before every run that plays keys, and before a preview, every style
// key's settings block is built anew from the panel; panel edits change no key
// by themselves. Main thread only.
//
// Blocks are 200 bytes; texts in them are fixed-length UTF-16LE, blank-filled
// and cut at their length:
//   clean guitar: 0 root, 1 chord type, 2 = 255, 3 = 255, 44 repeat, 46 picking
//     (int16, -1 for a fingerpick pattern), 48 pattern number (int16), 64 speed
//     index, 65 and 105 the pattern text (20 characters each);
//   piano: the same with repeat 0, no picking, speed index 1, no pattern text;
//   distorted guitar: 0 root, 1 chord type, 2 = 255, 4 riff (40 characters),
//     84 = -1 (int16), 88 octave index;
//   bass: 0 root, 1 chord type, 2 = 255, 4 fill (40 characters), 84 = -1
//     (int16), 88 pre pattern (40 characters, none for "--"), 168 pre flag
//     (int16, -1 with a pre pattern), 170 the song key's major root;
//   drums and any other style: the style's defaults.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/VGetTickCount.h"
#include "model/EventRecords.h"
#include "model/GlobalChannelsManager.h"

namespace mvr {

class MCPartPlayer;

// The styles with a panel.
inline constexpr std::int32_t kPanelGuitarClean = 1;
inline constexpr std::int32_t kPanelGuitarDist = 2;
inline constexpr std::int32_t kPanelBass = 3;
inline bool StyleHasPanel(std::int32_t Mode) { return Mode >= kPanelGuitarClean && Mode <= kPanelBass; }

inline constexpr const char* kDefaultPickPattern = "1 2 3 4 5 6";
inline constexpr const char* kNoPrePattern = "--";

// The entries of the speed list ("1/1".."1/16") and of the octave list ("1", "2").
const std::vector<std::string>& SpeedListEntries();
const std::vector<std::string>& OctaveListEntries();

// What the panels' controls hold. A list index of -1 is a list without a selection.
struct StylePanelValues {
    // Clean guitar.
    std::string PatternText = kDefaultPickPattern;  // Text1
    std::int32_t SpeedIndex = 0;                    // Combo6
    bool Repeat = false;                            // Check1
    bool Fingerpick = false;                        // Check2: the pattern is a fingerpick pattern
    std::int32_t FingerpickNumber = 0;              // Check2's tag
    // Distorted guitar.
    std::string Riff;                               // Combo4
    std::int32_t OctaveIndex = 0;                   // Combo5
    // Bass.
    std::string Pre = kNoPrePattern;                // Combo2
    std::string Fill;                               // Combo3
};

// The index of `Text` in `List` without regard to case; the first entry when
// none matches; -1 for an empty list.
std::int32_t ListIndexOf(const std::vector<std::string>& List, const std::string& Text);

// The pattern lists of the panels: the names (proper case, without their
// four-character extension) of the patterns folder's "GuitarDist\*.txt",
// "bass\*.pre" and "bass\*.txt" files; empty when the folder is missing.
std::vector<std::string> RiffPatternNames();
std::vector<std::string> BassPrePatternNames();  // without the leading "--"
std::vector<std::string> BassFillPatternNames();

// The panel of `Mode` filled from a channel's style settings (clean guitar: the
// pattern text, or the default one when it is empty; the lists select the
// stored texts, else their first entries).
StylePanelValues PanelFromSettings(std::int32_t Mode, const ChannelStyleSettings& Settings,
                                   const std::vector<std::string>& Riffs, const std::vector<std::string>& Pres,
                                   const std::vector<std::string>& Fills);
// Stores the panel's values into the fields of `Settings` that panel `Mode`
// uses; the other fields and other modes leave them as they are.
void StorePanelSettings(std::int32_t Mode, const StylePanelValues& Panel, ChannelStyleSettings& Settings);

// The song key's root as a major key's: a minor key gives its relative major.
std::int32_t SongKeyMajorRoot(std::int32_t KeyNote, std::int32_t KeyMode);

// The 200-byte block (and the unused 201st byte, 0) of a style key of chord
// Root / ChordType for panel `Mode` (1 clean guitar, 2 distorted guitar, 3
// bass, 4 piano). Lists without a selection count as their first entry.
std::array<std::uint8_t, 201> StyleKeyBlock(std::int32_t Mode, const StylePanelValues& Panel, std::uint8_t Root,
                                            std::uint8_t ChordType, std::int32_t SongKeyRoot);

// Every assigned style key among codes 0..255 takes style `Mode` and a block
// built from the panel (drums and any other style: the style's defaults), then
// its part completes it (the Music Creator's update). The song key comes from
// the Music Creator's song.
void GenerateStyleKeyData(std::int32_t Mode, const StylePanelValues& Panel);

// The seven chords (root, chord type 0 major or 1 minor) of a song key.
std::array<std::pair<std::int32_t, std::int32_t>, 7> ChordsInKey(std::int32_t KeyNote, std::int32_t KeyMode);

// The preview of the current style: a style part of 4 beats on the first free
// key, played on the current channel, in its patch, from a clock of its own.
class StylePreview {
public:
    // `now` feeds the clock (by default the program's millisecond clock).
    explicit StylePreview(VGetTickCount::MsSource now = {});
    ~StylePreview();

    // Starts a preview of style `Mode` on channel slot `ChannelSlot`, whose
    // patch is sent to its output first. A preview still sounding is silenced
    // before that. False when no part player exists to
    // play it (the preview ends at once).
    bool Start(std::int32_t Mode, const StylePanelValues& Panel, std::int32_t ChannelSlot);
    // One tick of the preview timer; false once the part has ended (its notes
    // are then silenced).
    bool Tick();
    // Silences and releases the part.
    void Stop();
    bool Playing() const { return player_ != nullptr; }
    // The key the last preview borrowed.
    std::int32_t BorrowedKey() const { return key_; }

private:
    std::unique_ptr<MCPartPlayer> player_;
    VGetTickCount clock_;
    std::int32_t key_ = -1;
};

}  // namespace mvr
