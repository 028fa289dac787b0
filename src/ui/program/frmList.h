#pragma once
// The pick-from-list dialog with a type-ahead box. Its caller fills List1, sets
// the caption and the message, shows it and learns the choice from Closed.

#include <cstdint>
#include <string>

#include "program/ListPickerLogic.h"
#include "ui/program/UnloadingDialog.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace mvr {

class KeyPreview;

class frmList : public UnloadingDialog {
    Q_OBJECT
public:
    explicit frmList(QWidget* owner);

    // The warning shown when "Ok" finds nothing to choose.
    std::string ErrorMsg;
    // A typed text that matches no entry may come back as a new name (-1).
    bool AllowNew = false;

    QListWidget* List1() const { return List1_; }
    QLineEdit* Text1() const { return Text1_; }
    // The line above the list that tells the user what to choose.
    void SetMessage(const QString& text);

Q_SIGNALS:
    // On unloading: the chosen row, -1 for a new name, -1000 for cancelled, and
    // the type-ahead box's text.
    void Closed(int SelI, const QString& text);

protected:
    void Closing() override;
    void reject() override;

private:
    ListPickerLogic Logic() const;
    void Choose(std::int32_t index);
    void OkClicked();
    void EnterPressed();

    KeyPreview* preview_;
    QLabel* message_;
    QListWidget* List1_;
    QLineEdit* Text1_;
    std::int32_t chosen_ = kListPickCancelled;
};

}  // namespace mvr
