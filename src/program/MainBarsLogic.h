#pragma once
// What the main window's top bar decides: the amplification, master-volume
// and recording-speed bars, the recording options' toggles and which
// main-toolbar buttons act during a run. Plain values; the window shows them
// and sends the messages. (The tempo typed into its tempo box is read as the
// tempo window reads one: TempoFromText, transport/SongListsLogic.h.)

#include <array>
#include <cstdint>
#include <string>

namespace mvr::mainbars {

// The amplification bar (0 .. 100, 50 in the middle): the recording gain
// 0.5 .. 3.0, and the label that shows it ("Vol: 1.0").
double AmplificationGain(std::int32_t BarValue);
std::string AmplificationLabel(double Gain);

// The recording speeds of the "Set recording speed" items, in their order.
inline constexpr std::array<std::int32_t, 6> kRecSpeeds = {20, 30, 50, 70, 80, 100};
// The item that a speed ticks, -1 for a speed that has no item.
std::int32_t RecSpeedItem(std::int32_t Value);
// The bar's value once released: below 20 it goes up to 20.
std::int32_t RecSpeedAfterRelease(std::int32_t Value);

// The recording-option toggles 0 .. 3: the message each sends, 0 for another
// index; and the value sent for the transport box's value (1 on, 0 off, 2
// greyed): 1 for a clear box, else 0 (the low bit of its inverse).
std::int32_t RecordOptionMessage(std::int32_t Index);
std::int16_t RecordOptionValue(std::int32_t BoxValue);

// Main-toolbar buttons that act while a recording or playback runs (stop and
// the position buttons); the others then do nothing.
bool ToolbarButtonActsWhileBusy(std::int32_t Index);

}  // namespace mvr::mainbars
