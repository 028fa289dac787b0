#pragma once
// Quillon's window: the package info file and the output file, "Use zero list"
// and "Build". The build itself is QuillonBuild's; the window shows its progress
// and gives the paths back when it ends.

#include <QWidget>

#include "tools/quillon/QuillonBuild.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mvr::quillon {

class Form1 : public QWidget {
public:
    explicit Form1(QWidget* parent = nullptr);

    // The build the window runs (tests give it their decoder).
    QuillonBuild& Build() { return build_; }

    // "Build": runs the build and says "Done !" when it succeeded. A click while
    // a build runs starts nothing.
    void Command1_Click();

private:
    QuillonBuild build_;
    QLabel* label1_0_;
    QLineEdit* text1_;
    QLabel* label1_1_;
    QLineEdit* text2_;
    QCheckBox* check1_;
    QPushButton* command1_;
    QLabel* labelExtSampleData_;
};

}  // namespace mvr::quillon
