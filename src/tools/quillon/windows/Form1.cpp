/*
 * Lays out a small window by hand at pixel positions and ties it to the QuillonBuild it holds. The
 * constructor makes the widgets, then gives the build two callbacks for switching the path fields
 * and showing progress. A click copies the fields into the build and runs it inside that call.
 */
#include "tools/quillon/windows/Form1.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/Ui.h"
#include "ui/program/CommandGuard.h"

namespace mvr::quillon {

namespace {

// The parent owns the label and deletes it. No layout manages these widgets, so adjustSize() is
// what fits the label to its text.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    label->adjustSize();
    return label;
}

}  // namespace

Form1::Form1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quillon"));
    // A fixed single border with a close box only.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The button ends at 224 + 57 = 281, leaving 4 pixels on the right to match the labels' left
    // margin.
    setFixedSize(285, 105);

    label1_0_ = MakeLabel(this, "Label1_0", QStringLiteral("Input:"), 4, 12);
    text1_ = new QLineEdit(QStringLiteral("output\\info.dat"), this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setGeometry(48, 8, 165, 21);
    label1_1_ = MakeLabel(this, "Label1_1", QStringLiteral("Output:"), 4, 40);
    text2_ = new QLineEdit(QStringLiteral("test.sf2"), this);
    text2_->setObjectName(QStringLiteral("Text2"));
    text2_->setGeometry(48, 36, 165, 21);
    check1_ = new QCheckBox(QStringLiteral("Use zero list"), this);
    check1_->setObjectName(QStringLiteral("Check1"));
    check1_->setGeometry(48, 64, 165, 17);
    check1_->setChecked(true);
    command1_ = new QPushButton(QStringLiteral("Build"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setGeometry(224, 8, 57, 25);
    labelExtSampleData_ = MakeLabel(this, "Label_ExtSampleData", QStringLiteral("Extracting sample data:"), 4, 88);
    labelExtSampleData_->hide();

    build_.SetPathsEnabled = [this](bool on) {
        text1_->setEnabled(on);
        text2_->setEnabled(on);
    };
    build_.ShowProgress = [this](const std::string& text) {
        labelExtSampleData_->setText(QString::fromStdString(text));
        labelExtSampleData_->adjustSize();
        labelExtSampleData_->show();
        // repaint() draws at once, where update() would wait for control to return to the event
        // loop.
        labelExtSampleData_->repaint();
    };
    ConnectCommand(command1_, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void Form1::Command1_Click() {
    // This must come before the assignments, or a click during a build would change the running
    // build's paths and zero-list choice.
    if (build_.Building()) return;
    build_.InfoPath = text1_->text().toStdString();
    build_.OutputPath = text2_->text().toStdString();
    build_.UseZeroList = check1_->isChecked();
    if (build_.BuildSoundFont()) ui::MsgBox("Done !", ui::Buttons::OK, ui::Icon::None, kQuillonTitle);
}

}  // namespace mvr::quillon
