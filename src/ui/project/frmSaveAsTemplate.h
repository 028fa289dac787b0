#pragma once
// "Save as Template": a copy of the project saved as a template in the templates
// folder. The project itself keeps its path, its ID, its clips and its changed
// flag.

#include <string>

#include "ui/project/ProjectDialogBase.h"

class QLineEdit;
class QListWidget;

namespace mvr {

class frmSaveAsTemplate : public ProjectDialog {
    Q_OBJECT
public:
    explicit frmSaveAsTemplate(QWidget* owner);

    void Command1_Click();
    QListWidget* File1() const { return file1_; }

private:
    std::string folder_;
    QLineEdit* text1_;
    QListWidget* file1_;
};

}  // namespace mvr
