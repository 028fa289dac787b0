/*
 * Shows log lines as read-only text in a fixed-size tool window, which registers itself as the one
 * Instance() hands out.
 */
#include "ui/program/frmConsole.h"

#include <QScrollBar>
#include <QVBoxLayout>

namespace mvr {
namespace {
frmConsole* gConsole = nullptr;
}

frmConsole::frmConsole(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(QStringLiteral("Melvora Console"));
    // Closing hides the window and keeps its text, so Instance() stays valid.
    setAttribute(Qt::WA_DeleteOnClose, false);
    text_ = new QPlainTextEdit(this);
    text_->setReadOnly(true);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    resize(480, 320);
    setFixedSize(size());
    gConsole = this;
}

frmConsole::~frmConsole() {
    // When a console made later has taken over gConsole, the older one's end leaves it in place.
    if (gConsole == this) gConsole = nullptr;
}

frmConsole* frmConsole::Instance() { return gConsole; }

void frmConsole::AppendLine(const QString& line) {
    text_->appendPlainText(line);
    text_->verticalScrollBar()->setValue(text_->verticalScrollBar()->maximum());
}

}  // namespace mvr
