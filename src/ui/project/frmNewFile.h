#pragma once
// "Create New file...": an empty project, or one made from a template of the
// templates folder (loaded, then untitled, without a path and a comment).

#include <string>

#include "ui/project/ProjectDialogBase.h"

class QListWidget;
class QRadioButton;

namespace mvr {

class frmNewFile : public ProjectDialog {
    Q_OBJECT
public:
    explicit frmNewFile(QWidget* owner);

    void Command1_Click();
    QListWidget* File1() const { return file1_; }

protected:
    void Closing() override;

private:
    std::string folder_;
    QRadioButton* option1_[2];
    QListWidget* file1_;
};

}  // namespace mvr
