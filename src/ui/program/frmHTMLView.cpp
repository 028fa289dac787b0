#include "ui/program/frmHTMLView.h"

#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/files/PathUtil.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {
namespace {
QPointer<frmHTMLView> gView;
}

frmHTMLView::frmHTMLView(QWidget* owner) : QWidget(owner, Qt::Tool) {
    setObjectName(QStringLiteral("frmHTMLView"));
    setWindowTitle(QStringLiteral("Help"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("WebBrowser1"));
    browser_->setOpenExternalLinks(true);
    // Hidden until the first page has been loaded.
    browser_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(TwipsToPixels(3660), TwipsToPixels(5400));
}

frmHTMLView* frmHTMLView::Instance(QWidget* owner) {
    if (!gView) {
        gView = new frmHTMLView(owner);
    } else if (owner != nullptr && gView->parentWidget() != owner) {
        gView->setParent(owner, gView->windowFlags());
    }
    return gView.data();
}

void frmHTMLView::SetHTMLFile(const QString& fileName) {
    const std::string folder = fs::Join(fs::ProgramFolder(), "help");
    const std::string path = fs::Resolve(fs::Join(folder, fileName.toStdString()));
    current_ = QString::fromStdString(path);
    browser_->setSource(QUrl::fromLocalFile(current_));
    browser_->show();
}

}  // namespace mvr
