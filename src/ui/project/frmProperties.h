#pragma once
// "Properties": the project's title, author and comment. "Ok" stores the three
// texts and marks the project changed when one of them differs from what was
// stored; the main window's caption follows when the dialog closes.

#include "ui/project/ProjectDialogBase.h"

class QLineEdit;
class QPlainTextEdit;

namespace mvr {

class frmProperties : public ProjectDialog {
    Q_OBJECT
public:
    explicit frmProperties(QWidget* owner);

    void Command1_Click();

protected:
    void Closing() override;

private:
    QLineEdit* text1_;
    QLineEdit* text2_;
    QPlainTextEdit* text3_;
};

}  // namespace mvr
