#pragma once
// "Keyboard Access": the hot-key window. Lists and searches the functions of the
// hot-key table, shows each one's key and internal name, gives a function
// another key or display name, and runs it. Every change goes straight into the
// table (keys.dat is written at shut-down). Modeless, owned by the main window;
// created when shown, gone when closed.

#include <QDialog>
#include <set>

#include "input/KeyAccessWindowLogic.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace mvr {

class frmKeyAccess : public QDialog {
    Q_OBJECT
public:
    explicit frmKeyAccess(QWidget* owner);

    // Shows the window centred on its owner.
    void ShowCentred();
    const KeyAccessWindowLogic& Logic() const { return logic_; }

    // The buttons' commands.
    void Command1_Click();  // "Assign Key"
    void Command2_Click();  // "Change Function's Name"
    void Command3_Click();  // "Run function"
    void Command4_Click();  // "Help"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Refills the list from the search box; no row is selected afterwards.
    void FillList();
    // Shows the key and the internal name of the selected row.
    void List1_Click();
    // The window sees every key before its controls; true when the key is taken.
    bool KeyDown(QKeyEvent* event);
    bool KeyUp(QKeyEvent* event);
    void SelectEntryRow(std::int32_t Entry);

    KeyAccessWindowLogic logic_;
    std::set<int> pressedKeys_;  // Qt keys pressed while the window waits for a key
    QListWidget* List1_;
    QLineEdit* Text1_;
    QLineEdit* Text2_;
    QLineEdit* Text3_;
    QPushButton* Command1_;
    QPushButton* Command2_;
    QPushButton* Command3_;
    QPushButton* Command4_;
};

}  // namespace mvr
