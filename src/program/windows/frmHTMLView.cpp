/*
 * Keeps one shared help window, created on the first request and reused afterwards, whose browser
 * shows pages from the "help" folder under the program's own.
 */
#include "program/windows/frmHTMLView.h"

#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/files/PathUtil.h"

namespace mvr {
namespace {
// Turns null by itself when an owner deletes the view, so the next Instance call builds a new one.
QPointer<frmHTMLView> gView;
}

frmHTMLView::frmHTMLView(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setWindowTitle(QStringLiteral("Melvora Help"));
    browser_ = new QTextBrowser(this);
    browser_->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(640, 480);
}

frmHTMLView* frmHTMLView::Instance(QWidget* owner) {
    if (!gView) {
        gView = new frmHTMLView(owner);
    } else if (owner != nullptr && gView->parentWidget() != owner) {
        // setParent without the flags would clear Qt::Tool and embed the view in the new owner.
        // Reparenting also hides a widget, so it must be shown again afterwards.
        gView->setParent(owner, gView->windowFlags());
    }
    return gView.data();
}

void frmHTMLView::SetHTMLFile(const QString& fileName) {
    const std::string folder = fs::Join(fs::ProgramFolder(), "help");
    const std::string path = fs::Resolve(fs::Join(folder, fileName.toStdString()));
    current_ = QString::fromStdString(path);
    browser_->setSource(QUrl::fromLocalFile(current_));
}

}  // namespace mvr
