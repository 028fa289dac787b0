#include "platform/eventplayer/Corvane.h"

#include <atomic>

namespace mvr::corvane {
namespace {
std::atomic<bool> gReady{false};
}

bool InitDLL() {
    gReady = true;
    return true;
}

void FreeDLL() { gReady = false; }

}  // namespace mvr::corvane
