#include "ui/project/frmSetPitch.h"

#include <QLabel>
#include <QScrollBar>

#include "model/UndoPush.h"
#include "program/MsgManager.h"
#include "project/ProjectDialogs.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

frmSetPitch::frmSetPitch(QWidget* owner) : ProjectDialog(owner) {
    setObjectName(QStringLiteral("frmSetPitch"));
    setWindowTitle(QStringLiteral("Change Pitch"));
    resize(300, 130);
    hscroll1_ = new QScrollBar(Qt::Horizontal, this);
    hscroll1_->setObjectName(QStringLiteral("HScroll1"));
    hscroll1_->setGeometry(10, 12, 280, 18);
    hscroll1_->setRange(1, 25);
    hscroll1_->setPageStep(3);
    hscroll1_->setSingleStep(1);
    // The right arrow key and the right end mean more.
    hscroll1_->setInvertedControls(false);
    hscroll1_->setValue(13);
    const auto label = [this](const QString& caption, int x, int y, Qt::Alignment align) {
        auto* l = new QLabel(caption, this);
        l->setGeometry(x, y, 40, 16);
        l->setAlignment(align);
        return l;
    };
    label(QStringLiteral("-12"), 10, 34, Qt::AlignLeft);
    label(QStringLiteral("0"), 130, 34, Qt::AlignHCenter);
    label(QStringLiteral("+12"), 250, 34, Qt::AlignRight);
    auto* caption = new QLabel(QStringLiteral("New Pitch:"), this);
    caption->setObjectName(QStringLiteral("Label1"));
    caption->setGeometry(10, 60, 70, 18);
    label2_ = new QLabel(QStringLiteral("0"), this);
    label2_->setObjectName(QStringLiteral("Label2"));
    label2_->setGeometry(84, 60, 60, 18);
    ConnectCommand(hscroll1_, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });
    // Enter does not set the pitch: the dialog has no keys of its own beyond Esc.
    AddCommandButtons(QStringLiteral("Set"), 96, [this] { Command1_Click(); }, EnterKey::DoesNothing);
}

void frmSetPitch::HScroll1_Change() {
    Curvalue = PitchOfScrollValue(hscroll1_->value());
    label2_->setText(QString::fromStdString(PitchText(Curvalue)));
}

void frmSetPitch::Command1_Click() {
    // A pitch whose undo step cannot be recorded is not applied (the push said why).
    if (Curvalue != 0 && UndoPush(UndoPushKind::AllChannels, "change pitch")) SendMsg(Msg_TransposeAll, Curvalue);
    accept();
}

}  // namespace mvr
