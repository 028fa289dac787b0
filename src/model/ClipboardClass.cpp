/*
 * Holds copied events and curve points in six clipboards, whose pointers stay null until
 * ResetClipboards fills them, and keeps the project session number that a new clipboard is stamped
 * with.
 */
#include "model/ClipboardClass.h"

namespace mvr {

std::array<std::unique_ptr<ClipboardClass>, 6> Clipboards;
std::int32_t ClipboardIndex = 0;

namespace {
std::uint64_t projectSession = 1;
}  // namespace

std::uint64_t CurrentProjectSession() { return projectSession; }
void NewProjectSession() { ++projectSession; }
void ResumeProjectSession(std::uint64_t Session) { projectSession = Session; }

void ResetClipboards() {
    for (auto& c : Clipboards) c = std::make_unique<ClipboardClass>();
    ClipboardIndex = 0;
}

ClipboardClass::ClipboardClass() : points_(11) {}

double ClipboardClass::Get_Events_Starttime_SubVal() const {
    double start = 0.0;
    std::int32_t type = 0, id = 0;
    EventData data;
    if (CC.FirstEventI < 0 || CC.ReadEvent(CC.FirstEventI, start, type, id, data) < 0) return -1.0;
    return start;
}

void ClipboardClass::PV_AddPoint(double TimePos, std::int32_t Value) {
    // PV_TotalPoints is the last used index, so it is -1 when empty and the first point lands at
    // 0. The 11 places made at construction serve indexes 0..10; index 11 grows the vector to 32.
    const std::size_t index = static_cast<std::size_t>(PV_TotalPoints + 1);
    if (index >= points_.size()) points_.resize(index + 21);
    points_[index] = {TimePos, Value};
    ++PV_TotalPoints;
    if (PV_TotalPoints == 0) PV_SubValue = TimePos;
}

void ClipboardClass::PV_GetPoint(std::int32_t Index, double& TimePos, std::int32_t& Value) const {
    if (Index < 0 || Index > PV_TotalPoints) return;
    TimePos = points_[static_cast<std::size_t>(Index)].TimePos;
    Value = points_[static_cast<std::size_t>(Index)].Value;
}

}  // namespace mvr
