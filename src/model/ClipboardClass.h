#pragma once
// The program's own clipboards for copied events and copied automation points
// (the system clipboard is not used). Copying always starts from a new clipboard:
// the copying editor replaces Clipboards[ClipboardIndex] when it copies its
// first item; pasting editors ignore an empty clipboard or one of the other type.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/ChannelClass.h"

namespace mvr {

// The project session open now: it changes when a project is loaded or a new
// one is started (not when the project is saved, under a new ID or not).
std::uint64_t CurrentProjectSession();
void NewProjectSession();
// Makes an earlier session the open one again: a file that was refused gives
// the project it was to replace back its own session.
void ResumeProjectSession(std::uint64_t Session);

class ClipboardClass {
public:
    ClipboardClass();

    ChannelClass CC;                   // the copied events
    std::int32_t ClipboardType = 0;    // 0 events, 1 curve points
    bool Clipboard_Is_Empty = true;
    std::int32_t PV_TotalPoints = -1;  // index of the last copied point
    double PV_SubValue = -1000.0;      // time of the first point added
    // The project session the clipboard was filled in (made at the first copied item).
    std::uint64_t ProjectSession = CurrentProjectSession();

    // Start in beats of the first event in CC's list order; -1 when CC is empty.
    double Get_Events_Starttime_SubVal() const;
    void PV_AddPoint(double TimePos, std::int32_t Value);
    // An Index outside 0..PV_TotalPoints leaves the out values unchanged.
    void PV_GetPoint(std::int32_t Index, double& TimePos, std::int32_t& Value) const;

    // Room for copied points (indexes 0..PointCapacity() - 1).
    std::size_t PointCapacity() const { return points_.size(); }

private:
    struct CopiedPoint {
        double TimePos = 0.0;
        std::int32_t Value = 0;
    };
    std::vector<CopiedPoint> points_;
};

// The six clipboards (0 ordinary copy and paste, 1 the events editor's drag
// copy) and the one in use.
extern std::array<std::unique_ptr<ClipboardClass>, 6> Clipboards;
extern std::int32_t ClipboardIndex;

// New, empty clipboards and index 0, as at start-up.
void ResetClipboards();

}  // namespace mvr
