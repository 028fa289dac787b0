#pragma once
// "Add new channel": the style of a new accompaniment channel.
//
// Opening (the arranger's "Add channel" button): a new dialog each time,
//     auto* d = frmMC_AddChannel::Open(arrangerWindow, StyleNames);
//     ConnectCommand(d, &frmMC_AddChannel::Closed, this, [](int ExitValue, int DataType) { ... });
// It lists the style names in MCStyle order up to the first empty one, shows
// window-modal over its owner (the owner and the main window above it take no
// input until it closes) and unloads when it closes. Closed is raised once,
// however it closes: ExitValue 1 after "Add" (or Enter, or a double click on a
// row) with DataType the chosen row (the MCStyle), else ExitValue 0 ("Cancel",
// Esc, the close box).
// Do not disable the owner or the main window around it (DisableMainWindows):
// a disabled owner disables the dialog too. Window modality already keeps the
// owner and the windows above it (the main window, the arranger's parent) from
// input until the dialog closes, and gives them back then.

#include <cstdint>
#include <string>
#include <vector>

#include "ui/program/UnloadingDialog.h"

class QListWidget;

namespace mvr {

inline constexpr const char* kSelectStyleMessage = "Please select the style";

class frmMC_AddChannel : public UnloadingDialog {
    Q_OBJECT
public:
    explicit frmMC_AddChannel(QWidget* owner);

    // A new dialog owned by Owner with the styles listed, centred on it and shown window-modal.
    static frmMC_AddChannel* Open(QWidget* Owner, const std::vector<std::string>& StyleNames);

    // Empties the list and fills it with Names up to the first empty one.
    void FillStyles(const std::vector<std::string>& Names);
    QListWidget* List1() const { return List1_; }

Q_SIGNALS:
    void Closed(int ExitValue, int DataType);

protected:
    void Closing() override;

private:
    void Add();

    QListWidget* List1_;
    std::int32_t ExitValue = 0;
    std::int32_t DataType = 0;
};

}  // namespace mvr
