/*
 * Lets the user pick a whole number by slider or by typing, and reports on closing whether it was
 * accepted. Slider and text box feed each other through their change signals, and the slider holds
 * the value that is handed out. The exchange ends by itself, because Qt signals only real changes:
 * typing 64 moves the slider to 64, which writes "64" back, and the unchanged text raises nothing
 * more.
 */
#include "ui/editors/events/frmEvEd_SetVol.h"

#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>

#include "editors/events/EventsEditorDialogs.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/KeyPreview.h"

namespace mvr {

frmEvEd_SetVol::frmEvEd_SetVol(QWidget* owner) : UnloadingDialog(owner) {
    setObjectName(QStringLiteral("frmEvEd_SetVol"));
    setWindowTitle(QStringLiteral("Volume"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(177, 61);

    scroll_ = new QScrollBar(Qt::Horizontal, this);
    scroll_->setObjectName(QStringLiteral("HScroll1"));
    scroll_->setGeometry(4, 6, 125, 17);
    scroll_->setRange(0, 127);
    scroll_->setPageStep(10);
    scroll_->setSingleStep(1);
    scroll_->setValue(100);
    text_ = new QLineEdit(QStringLiteral("100"), this);
    text_->setObjectName(QStringLiteral("Text1"));
    text_->setGeometry(133, 4, 40, 21);
    text_->setAlignment(Qt::AlignCenter);
    QPalette grey = text_->palette();
    grey.setColor(QPalette::Base, QColor(192, 192, 192));
    text_->setPalette(grey);
    ok_ = new QPushButton(QStringLiteral("Ok"), this);
    ok_->setObjectName(QStringLiteral("Command2"));
    ok_->setGeometry(4, 34, 73, 23);
    ok_->setAutoDefault(false);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("Command3"));
    cancel_->setGeometry(81, 34, 73, 23);
    cancel_->setAutoDefault(false);

    // Connected only now, when both controls exist with matching values, so the setup above runs
    // neither handler.
    ConnectCommand(scroll_, &QScrollBar::valueChanged, this, [this](int v) { Moved(v); });
    ConnectCommand(text_, &QLineEdit::textChanged, this, [this] { TextChanged(); });
    const auto ok = [this] {
        // Must be set before close(), because Closing sends this value out as the close mode.
        OkPressed = 1;
        close();
    };
    ConnectCommand(ok_, &QPushButton::clicked, this, ok);
    ConnectCommand(cancel_, &QPushButton::clicked, this, [this] { close(); });
    // Enter anywhere is "Ok", Escape "Cancel".
    new KeyPreview(this, ok, [this] { close(); });
}

void frmEvEd_SetVol::SetVolume(std::int32_t Vol) {
    // A slider already at Vol raises no signal, so the number is also written directly below.
    scroll_->setValue(Vol);
    text_->setText(QString::number(Vol));
}

// Taken from the slider, so the result stays within 0..127 even while the box holds text that was
// not accepted.
std::int32_t frmEvEd_SetVol::GetVolume() const { return scroll_->value(); }

void frmEvEd_SetVol::Moved(int value) { text_->setText(QString::number(value)); }

void frmEvEd_SetVol::TextChanged() {
    // A number outside 0..127 leaves the slider, and the text as typed.
    if (const std::optional<std::int32_t> volume = VolumeFromText(text_->text().toStdString()))
        scroll_->setValue(*volume);
}

void frmEvEd_SetVol::Closing() { Q_EMIT Closed(OkPressed); }

}  // namespace mvr
