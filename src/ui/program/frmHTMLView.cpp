/*
 * Shows a help page in a single reusable tool window sized to its content. Instance creates the
 * window or moves it to a new owner, SetHTMLFile loads the page, and the next show measures that
 * page and places the window. The page should therefore be loaded before the window is shown: once
 * placed_ is set, a later page changes neither size nor position.
 */
#include "ui/program/frmHTMLView.h"

#include <QPointer>
#include <QScrollBar>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/files/PathUtil.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {
namespace {
QPointer<frmHTMLView> gView;
constexpr int kDesignWidth = TwipsToPixels(3660);
constexpr int kDesignHeight = TwipsToPixels(5400);
// Its left edge 60 twips in from the owner's, its bottom 600 twips above the
// owner's bottom.
constexpr int kLeftIn = TwipsToPixels(60);
constexpr int kBottomUp = TwipsToPixels(600);
}  // namespace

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
    resize(kDesignWidth, kDesignHeight);
}

frmHTMLView* frmHTMLView::Instance(QWidget* owner) {
    // The QPointer turns null when an owner takes the window down with it, and the next call then
    // creates a new one.
    if (!gView) {
        gView = new frmHTMLView(owner);
    } else if (owner != nullptr && gView->parentWidget() != owner) {
        // Placed anew over its new owner as it next shows.
        gView->setParent(owner, gView->windowFlags());
        // setParent has also hidden the window, so the caller has to show it again, which brings
        // it through showEvent.
        gView->placed_ = false;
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

void frmHTMLView::showEvent(QShowEvent* event) {
    if (!placed_) {
        placed_ = true;
        PlaceOverOwner();
    }
    QWidget::showEvent(event);
}

void frmHTMLView::PlaceOverOwner() {
    const QWidget* owner = parentWidget();
    if (owner == nullptr) return;
    const QRect over = owner->window()->frameGeometry();
    // The page laid out on its own: unwrapped for its natural width, then at
    // the width it gets for its height.
    const std::unique_ptr<QTextDocument> page(browser_->document()->clone());
    page->setTextWidth(-1);
    // Room for the scroll bar is reserved even when none is needed, so its appearing does not
    // narrow the text and wrap it anew.
    const int chrome = 2 * browser_->frameWidth() + browser_->verticalScrollBar()->sizeHint().width();
    // The inner max keeps the upper bound from falling below the lower, as clamp requires: an
    // owner 1000 wide allows 500, one 400 wide still gives 244.
    const int width = std::clamp(static_cast<int>(std::ceil(page->size().width())) + chrome, kDesignWidth,
                                 std::max(kDesignWidth, over.width() / 2));
    page->setTextWidth(width - chrome);
    const int frameHeight = frameGeometry().height() - height();
    const int height = std::clamp(static_cast<int>(std::ceil(page->size().height())) + 2 * browser_->frameWidth(),
                                  kDesignHeight, std::max(kDesignHeight, over.height() - 2 * kBottomUp - frameHeight));
    resize(width, height);
    // bottom() is the last row inside the rectangle, hence the + 1. With an owner at y 0 and 800
    // high, a height of 500 and a frame of 30, the top is 800 - 40 - 500 - 30 = 230.
    move(over.x() + kLeftIn, std::max(over.y(), over.bottom() + 1 - kBottomUp - height - frameHeight));
}

}  // namespace mvr
