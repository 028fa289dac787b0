/*
 * Shows a small frameless progress window that centres itself and takes the focus at each showing,
 * so that Escape can reach it and clear a running flag.
 */
#include "ui/program/frmStatus.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace mvr {

frmStatus::frmStatus(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint) {
    setWindowTitle(QStringLiteral("Status"));
    resize(3615 / 15, 1695 / 15);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    label1_ = new QLabel(QStringLiteral("Loading midi file:"), this);
    label2_ = new QLabel(QStringLiteral("50 %"), this);
    label1_->setAlignment(Qt::AlignCenter);
    label2_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(label1_);
    layout->addWidget(label2_);
    layout->addStretch();
}

void frmStatus::showEvent(QShowEvent*) {
    // The parent comes first, then centreOver_; with neither, the window stays where it is.
    if (QWidget* owner = parentWidget() != nullptr ? parentWidget() : centreOver_.data()) {
        const QPoint centre = owner->mapToGlobal(owner->rect().center());
        move(centre - rect().center());
    }
    setFocus();
}

void frmStatus::keyPressEvent(QKeyEvent* event) {
    // Escape clears the flag only while Esc_CancelsRecording is set and running_ points to one.
    // Each key press is accepted, acted on or not.
    if (event->key() == Qt::Key_Escape && Esc_CancelsRecording && running_ != nullptr) {
        running_->store(false);
    }
    event->accept();
}

}  // namespace mvr
