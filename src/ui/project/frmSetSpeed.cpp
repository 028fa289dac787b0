/*
 * Turns a scroll bar position into a speed and a length factor, previews the resulting song length
 * and sends the factor on Set. HScroll1_Change keeps both values and their labels in step, and
 * Command1_Click uses what it last left there. Moving the bar alone does not change the song.
 */
#include "ui/project/frmSetSpeed.h"

#include <QLabel>
#include <QScrollBar>

#include "model/ModelGlobals.h"
#include "model/UndoPush.h"
#include "program/MsgManager.h"
#include "project/ProjectDialogs.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

frmSetSpeed::frmSetSpeed(QWidget* owner) : ProjectDialog(owner) {
    setObjectName(QStringLiteral("frmSetSpeed"));
    setWindowTitle(QStringLiteral("Change Speed"));
    resize(360, 150);
    hscroll1_ = new QScrollBar(Qt::Horizontal, this);
    hscroll1_->setObjectName(QStringLiteral("HScroll1"));
    hscroll1_->setGeometry(10, 12, 340, 18);
    hscroll1_->setRange(0, 150);
    hscroll1_->setPageStep(15);
    hscroll1_->setSingleStep(1);
    // The right arrow key and the right end mean more.
    hscroll1_->setInvertedControls(false);
    // Set before the signal is connected, so the handler cannot run while label2_ and label4_ are
    // still unset.
    hscroll1_->setValue(50);
    const auto label = [this](const QString& caption, int x, int y, int w, Qt::Alignment align) {
        auto* l = new QLabel(caption, this);
        l->setGeometry(x, y, w, 16);
        l->setAlignment(align);
        return l;
    };
    // 100 % sits a third of the way along: the bar runs from 50 to 200.
    label(QStringLiteral("50%"), 10, 34, 40, Qt::AlignLeft);
    // The integer division gives 113, so the label starts at 103. Being 40 wide, it is centred on
    // 123, a third of the way along a bar that starts at 10.
    label(QStringLiteral("100%"), 10 + 340 / 3 - 20, 34, 40, Qt::AlignHCenter);
    label(QStringLiteral("200%"), 310, 34, 40, Qt::AlignRight);
    label(QStringLiteral("New Speed:"), 10, 58, 80, Qt::AlignLeft)->setObjectName(QStringLiteral("Label1"));
    label2_ = label(QString(), 94, 58, 80, Qt::AlignLeft);
    label2_->setObjectName(QStringLiteral("Label2"));
    label(QStringLiteral("New Length:"), 10, 80, 80, Qt::AlignLeft)->setObjectName(QStringLiteral("Label3"));
    label4_ = label(QString(), 94, 80, 256, Qt::AlignLeft);
    label4_->setObjectName(QStringLiteral("Label4"));
    ConnectCommand(hscroll1_, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });
    AddCommandButtons(QStringLiteral("Set"), 116, [this] { Command1_Click(); });
    // Fills the labels for the starting position, for which no handler has run.
    HScroll1_Change();
}

void frmSetSpeed::HScroll1_Change() {
    Curvalue = SpeedOfScrollValue(hscroll1_->value());
    label2_->setText(QString::number(Curvalue) + QStringLiteral("%"));
    LengthFactor = SpeedLengthFactor(Curvalue);
    label4_->setText(QString::fromStdString(SpeedLengthText(SongLength, LengthFactor)));
}

// At 100 % the test stops before UndoPush, so no empty undo step is made. Otherwise the step is
// recorded before the message goes out, while the song still has its old times.
void frmSetSpeed::Command1_Click() {
    // A speed whose undo step cannot be recorded is not applied (the push said why).
    if (Curvalue != 100 && UndoPush(UndoPushKind::AllChannels, "change speed")) SendMsg(Msg_ChangeSpeed, LengthFactor);
    accept();
}

}  // namespace mvr
