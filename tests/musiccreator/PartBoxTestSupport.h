#pragma once
// What the part boxes' logic tests share: a log of every event a box raises.

#include <string>
#include <vector>

#include "musiccreator/parts/PartBoxLogic.h"

namespace mvr::test {

// Binds every event of the box to a line of `log`: "start 0 0", "update <mode>
// <x>", "end <mode> <x>", "cancel", "clicked <shift>", "right", "data
// '<caption>'", "action <code>", "timer 1" / "timer 0".
inline void Record(PartBoxLogic& box, std::vector<std::string>& log) {
    auto two = [&log](const char* what) {
        return [&log, what](std::int32_t a, std::int32_t b) {
            log.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b));
        };
    };
    box.ctrlMoveStart = two("start");
    box.ctrlMoveUpdate = two("update");
    box.ctrlMoveEnd = two("end");
    box.ctrlMoveCancel = [&log] { log.push_back("cancel"); };
    box.ctrlClicked = [&log](std::int32_t s) { log.push_back("clicked " + std::to_string(s)); };
    box.ctrlRightClicked = [&log] { log.push_back("right"); };
    box.ctrlDataChanged = [&log](const PartBlock&, const std::string& caption) {
        log.push_back("data '" + caption + "'");
    };
    box.ItemAction = [&log](std::int32_t code) { log.push_back("action " + std::to_string(code)); };
    box.ButtonTimer = [&log](bool run) { log.push_back(run ? "timer 1" : "timer 0"); };
}

}  // namespace mvr::test
