/*
 * Keeps one process-wide set of window hooks and forwards each export call to its hook, doing
 * nothing when that hook is empty. ExportViews hands out the set itself by reference, so hooks put
 * in there take effect from the next call on.
 */
#include "transport/ExportServices.h"

namespace mvr {
namespace {
ExportWindows gWindows;
}  // namespace

ExportWindows& ExportViews() { return gWindows; }

void ResetExportServices() { gWindows = ExportWindows{}; }

namespace exporting {

void ShowStatus(const std::string& Label1, const std::string& Label2, std::atomic<bool>* EscClears) {
    if (gWindows.ShowStatus) gWindows.ShowStatus(Label1, Label2, EscClears);
}

void SetStatusLabel2(const std::string& Label2) {
    if (gWindows.SetStatusLabel2) gWindows.SetStatusLabel2(Label2);
}

void CloseStatus() {
    if (gWindows.CloseStatus) gWindows.CloseStatus();
}

void DisableMainWindows() {
    if (gWindows.DisableMainWindows) gWindows.DisableMainWindows();
}

void EnableMainWindows() {
    if (gWindows.EnableMainWindows) gWindows.EnableMainWindows();
}

}  // namespace exporting
}  // namespace mvr
