#pragma once
// What the exports and the MIDI import ask of the windows: the progress window
// (frmStatus) and the main windows switched off while they run, installed by the
// main window as it loads. Tests install doubles. Every hook left empty does the
// plain thing named beside it, so the exports work (and are tested) without
// windows.

#include <atomic>
#include <functional>
#include <string>

namespace mvr {

struct ExportWindows {
    // Shows the progress window modeless over the main window with its two
    // lines; while EscClears is not null, Esc in the window stores false in it.
    // A window already shown takes the new lines (unset: no window).
    std::function<void(const std::string& Label1, const std::string& Label2, std::atomic<bool>* EscClears)>
        ShowStatus;
    // The progress window's second line (unset: nothing shown).
    std::function<void(const std::string& Label2)> SetStatusLabel2;
    // Closes the progress window when it is shown (unset: nothing to close).
    std::function<void()> CloseStatus;
    // Switch the main windows off for an export and on again (unset: nothing).
    std::function<void()> DisableMainWindows;
    std::function<void()> EnableMainWindows;
};
ExportWindows& ExportViews();

// Empties the hooks; for tests.
void ResetExportServices();

// The hooks above, each doing its plain thing when empty.
namespace exporting {
void ShowStatus(const std::string& Label1, const std::string& Label2, std::atomic<bool>* EscClears = nullptr);
void SetStatusLabel2(const std::string& Label2);
void CloseStatus();
void DisableMainWindows();
void EnableMainWindows();
}  // namespace exporting

}  // namespace mvr
