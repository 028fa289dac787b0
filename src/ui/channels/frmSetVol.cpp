/*
 * Puts up a small fixed-size window with a slider and reports its outcome through the Closed
 * signal. Slider movements reach Moved, which passes the position to logic_ and refreshes the
 * read-out. Set, Cancel and Escape end in Finish, the close box in Closing; both check raised_
 * first, so Closed goes out at most once for each window.
 */
#include "ui/channels/frmSetVol.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>

#include "ui/program/CommandGuard.h"
#include "ui/program/KeyPreview.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {

frmSetVol::frmSetVol(QWidget* owner) : UnloadingDialog(owner) {
    setObjectName(QStringLiteral("frmSetVol"));
    setWindowTitle(QStringLiteral("Volume"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(77, 147);
    // Wide enough for the window manager to draw the title whole.
    FitWidthToTitle(this);

    vscroll_ = new QScrollBar(Qt::Vertical, this);
    vscroll_->setObjectName(QStringLiteral("VScroll1"));
    vscroll_->setGeometry(4, 4, 17, 141);
    vscroll_->setRange(0, logic_.Maximum);
    vscroll_->setPageStep(20);
    vscroll_->setSingleStep(1);
    set_ = new QPushButton(QStringLiteral("Set"), this);
    set_->setObjectName(QStringLiteral("Command1"));
    set_->setGeometry(32, 4, 41, 21);
    set_->setAutoDefault(false);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("Command2"));
    cancel_->setGeometry(32, 28, 41, 21);
    cancel_->setAutoDefault(false);
    label_ = new QLabel(QStringLiteral("= 100 %"), this);
    label_->setObjectName(QStringLiteral("Label1"));
    label_->setGeometry(24, 68, 45, 17);

    ConnectCommand(vscroll_, &QScrollBar::valueChanged, this, [this](int v) { Moved(v); });
    ConnectCommand(set_, &QPushButton::clicked, this, [this] { Finish(1); });
    ConnectCommand(cancel_, &QPushButton::clicked, this, [this] { Finish(2); });
    // Escape anywhere in the window is "Cancel".
    new KeyPreview(this, nullptr, [this] { Finish(2); });
}

void frmSetVol::SetMaximum(std::int32_t Maximum) {
    logic_.Maximum = Maximum;
    // Without the blocker, a smaller range that pushes the slider down would emit valueChanged and
    // count as a movement.
    const QSignalBlocker quiet(vscroll_);
    vscroll_->setRange(0, Maximum);
}

void frmSetVol::SetValue(std::int32_t Value) {
    const int position = logic_.PositionOf(Value);
    {
        // Blocked so that Moved runs once, from the call below, and not a second time through
        // valueChanged.
        const QSignalBlocker quiet(vscroll_);
        vscroll_->setValue(position);
    }
    // Handled as a movement, also when the slider stood there already.
    Moved(vscroll_->value());
}

void frmSetVol::GreyValue() {
    label_->setText(QString::fromStdString(logic_.Readout()));
    QPalette grey = label_->palette();
    // The disabled colour goes on the label alone; Moved undoes it by giving the label the
    // window's palette again.
    grey.setColor(QPalette::WindowText, palette().color(QPalette::Disabled, QPalette::WindowText));
    label_->setPalette(grey);
    set_->setEnabled(false);
}

void frmSetVol::Moved(int position) {
    // Only a true result undoes what GreyValue did; the read-out is refreshed either way.
    if (logic_.Moved(position)) {
        label_->setPalette(palette());
        set_->setEnabled(true);
    }
    label_->setText(QString::fromStdString(logic_.Readout()));
}

void frmSetVol::Finish(int exitvalue) {
    if (raised_) return;
    // Set before the signal, so a slot that gets back into Finish or Closing cannot raise Closed
    // again.
    raised_ = true;
    Q_EMIT Closed(exitvalue);
    close();
}

void frmSetVol::Closing() {
    // The close box counts as a cancel, and the owner learns of it.
    if (raised_) return;
    // Recorded before the signal, so a slot that reads Exitvalue() already finds 2.
    logic_.Exitvalue = 2;
    raised_ = true;
    Q_EMIT Closed(2);
}

}  // namespace mvr
