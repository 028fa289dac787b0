#pragma once
// "Melvora Setup": the program's preferences — the audio folder (shown), the
// default SoundFont list (edited through the SoundFont list dialog), the events
// editors' view options and note notation, the WMA export bit rate, and VST
// support with its folder and a reset of its stored data.

#include <QPointer>
#include <array>
#include <functional>
#include <string>

#include "ui/output/frmInstList.h"
#include "ui/program/UnloadingDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace mvr {

class frmSetup : public UnloadingDialog {
    Q_OBJECT
public:
    explicit frmSetup(QWidget* owner);
    ~frmSetup() override;

    // The handler of the SoundFont list dialog's Closed.
    void frmInstListObj_Closed();
    frmInstList* InstListDialog() const { return instList_.data(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void Closing() override;

private:
    void FillSoundfontList();
    void SetUp();
    void Browse();
    void Ok();

    QLineEdit* Text1_;
    QListWidget* List1_;
    std::array<QCheckBox*, 8> Check_{};  // Check1 .. Check7 at their numbers
    std::array<QRadioButton*, 2> Option1_{};
    std::array<QRadioButton*, 8> Option2_{};
    QLabel* Label11_;
    std::string vstFolder_;  // the folder label's tag
    // The project's SoundFont list as it was when the dialog opened.
    std::string savedList_;
    QPointer<frmInstList> instList_;
};

// The Options menu's "Melvora setup", owned by the main window, which takes no
// input until it closes.
frmSetup* ShowSetupDialog();
// Refreshes the keyboard set-up window's key labels after the notation changed
// (set by that window; unset: nothing to refresh).
std::function<void()>& SetupKeyboardLabelsRefresh();

}  // namespace mvr
