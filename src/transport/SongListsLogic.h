#pragma once
// What the marks window and the tempo window decide, without their windows:
// which rows they list in which order, when their scroll bar is needed, and how
// a typed position or tempo and the tempo steps are checked.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/GlobalChannelsManager.h"
#include "model/TempoChangeClass.h"

namespace mvr {

// Both windows' rows are 28 pixels high.
inline constexpr std::int32_t kSongListRowHeight = 28;

// The scroll bar of a list of Rows rows in a panel InnerHeight pixels high: the
// part of the rows that does not fit; under 10 pixels the bar is off.
struct ListScroll {
    bool Enabled = false;
    std::int32_t Max = 0;
};
ListScroll ListScrollRange(std::int32_t Rows, double InnerHeight);

// --- Marks --------------------------------------------------------------------------------------

// The slots of the marks in use, by start; among equal starts the lower slot first.
std::vector<std::int32_t> MarksListOrder(const std::array<MarkRecord, kMarksSlots>& Marks);
// The play position "Play" starts a mark from: a tenth of a beat before its start, not before 0.
double MarkPlayFrom(double Start);
// Whether "Add new mark" has room for one more mark.
bool MarksTableHasRoom();
inline constexpr const char* kNewMarkName = "New Mark";
inline constexpr const char* kMarksFullMessage = "The marks list is full: a song holds at most 100 marks.";

// --- Tempo changes ---------------------------------------------------------------------------

inline constexpr std::int32_t kTempoWindowMinBPM = 30;
inline constexpr std::int32_t kTempoWindowMaxBPM = 250;
inline constexpr std::int32_t kTempoStepBPM = 5;
inline constexpr std::int32_t kNewTempoChangeBPM = 100;
inline constexpr const char* kInvalidValueMessage = "Invalid Value";

// "+" (Delta 5) and "-" (Delta -5): the new tempo within 30..250, or nullopt
// when it would stay as it is.
std::optional<std::int32_t> TempoStep(std::int32_t BPM, std::int32_t Delta);
// A typed tempo, as every tempo box of the song takes one (this window's, the
// main window's and the Music Creator's): digits only, within 30..250; nullopt
// for an empty text, anything but digits or a value out of range, which the box
// refuses.
std::optional<std::int32_t> TempoFromText(const std::string& Text);
// A typed position ("bar:beat", or plain beats) where a tempo change may lie:
// valid, 0 or more, within the beats the list shows, and not the beat of
// another change than MovingID (Const_NoValue: of any change). nullopt otherwise.
std::optional<double> TempoChangePosition(const TempoChangeClass& Map, const std::string& Text,
                                          std::int32_t MovingID);

}  // namespace mvr
