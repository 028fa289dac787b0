/*
 * Builds the scrolling row list and bottom buttons that a derived window fills. The derived class
 * makes its rows and buttons through the helpers here, then reports its row count to ShowRows,
 * which hides the surplus and adjusts the scroll bar. Each resize ends in LayoutContent, which
 * calls back into the derived class to place buttons and rows.
 */
#include "ui/transport/SongListWindow.h"

#include <QCloseEvent>
#include <QFrame>
#include <QScrollBar>
#include <algorithm>

#include "ui/program/KeyPreview.h"
#include "ui/program/WindowRoutines.h"
#include "transport/SongListsLogic.h"
#include "ui/transport/SongWindowSupport.h"
#include "ui/controls/CoolToolBar.h"
#include "ui/controls/wbButton.h"
#include "ui/program/CommandGuard.h"

namespace mvr {
namespace {

constexpr int kScrollWidth = 17;

}  // namespace

SongListWindow::SongListWindow(const QString& Name, const QString& Title, int Width, const char* HelpPage,
                               QWidget* parent)
    : QMdiSubWindow(parent), width_(Width) {
    setObjectName(Name);
    setWindowTitle(Title);
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    content_ = new QWidget;
    content_->setObjectName(Name.mid(3) + QStringLiteral("Content"));
    setWidget(content_);

    container_ = new QWidget(content_);
    container_->setObjectName(QStringLiteral("ContainerPicture"));
    container_->setAutoFillBackground(true);
    QPalette white = container_->palette();
    white.setColor(QPalette::Window, Qt::white);
    container_->setPalette(white);
    picture1_ = new QWidget(container_);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->setGeometry(0, 0, 10, 0);
    vscroll_ = new QScrollBar(Qt::Vertical, content_);
    vscroll_->setObjectName(QStringLiteral("VScroll1"));
    vscroll_->setPageStep(6);
    vscroll_->setSingleStep(1);
    vscroll_->setRange(0, 0);
    vscroll_->setEnabled(false);
    // The bar's value is the list's offset in pixels: 30 puts the list at y = -30. Setting the
    // value from code therefore scrolls the list too.
    ConnectCommand(vscroll_, &QScrollBar::valueChanged, this, [this](int v) { picture1_->move(0, -v); });

    help_ = AddButton("wbHelp", "?", "Help");
    // The handler keeps its own copy of the page name, so the caller's pointer need not outlive
    // the constructor.
    const std::string page = HelpPage;
    ConnectCommand(help_, &controls::wbButton::Click, this, [page] { ShowHelpPage(page); });
    new KeyPreview(this);
}

controls::wbButton* SongListWindow::AddButton(const char* Name, const char* Caption, const char* Tip) {
    auto* b = new controls::wbButton(content_);
    b->setObjectName(QString::fromLatin1(Name));
    b->SetCaption(QString::fromLatin1(Caption));
    if (*Tip != '\0') b->SetToolTipTextLabel(QString::fromLatin1(Tip));
    // A click gives the button the focus, but Tab passes it by.
    b->setFocusPolicy(Qt::ClickFocus);
    return b;
}

QFrame* SongListWindow::NewRowFrame(std::int32_t r) {
    auto* frame = new QFrame(picture1_);
    frame->setObjectName(QStringLiteral("Shape1_%1").arg(r));
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    return frame;
}

// The handler holds the row number, not what the row shows, so a row can be refilled with another
// entry without reconnecting its toolbar.
controls::CoolToolBar* SongListWindow::NewRowToolBar(std::int32_t r) {
    auto* bar = new controls::CoolToolBar(picture1_);
    bar->setObjectName(QStringLiteral("CoolToolBar1_%1").arg(r));
    ConnectCommand(bar, &controls::CoolToolBar::ButtonClicked, this,
            [this, r](std::int32_t button) { CoolToolBar1_ButtonClicked(r, button); });
    return bar;
}

// An object without the property gives an empty string.
QString SongListWindow::Tag(const QObject* o) { return o->property(kTagProperty).toString(); }

// --- Layout --------------------------------------------------------------------------------------------

void SongListWindow::LayoutContent() {
    // An inside of 250 x 201 gives a list 229 wide and 168 high, a scroll bar at x = 231 and
    // buttons at y = 176.
    const int w = content_->width();
    const int h = content_->height();
    const int listHeight = std::max(0, h - kButtonsHeight - 11);
    container_->setGeometry(2, 2, std::max(0, w - 4 - kScrollWidth), listHeight);
    vscroll_->setGeometry(w - 2 - kScrollWidth, 2, kScrollWidth, listHeight);
    const int y = h - kButtonsHeight - 3;
    PlaceButtons(w, y);
    help_->setGeometry(w - 2 - 26, y, 26, kButtonsHeight);
    // Must come before the rows are placed, because they may take their width from this widget.
    picture1_->resize(container_->width(), picture1_->height());
    for (std::int32_t r = 0; r < RowsMade(); ++r) PlaceRow(r);
    UpdateScrollBar();
}

// Rows below the count are left as they are; the caller has to show them itself. The new count
// must be stored before the scroll bar is updated, which reads it.
void SongListWindow::ShowRows(std::int32_t Rows) {
    for (std::int32_t r = Rows; r < RowsMade(); ++r) ShowRow(r, false);
    rowsShown_ = Rows;
    picture1_->resize(container_->width(), kSongListRowHeight * Rows);
    UpdateScrollBar();
}

void SongListWindow::UpdateScrollBar() {
    const ListScroll s = ListScrollRange(rowsShown_, container_->height());
    if (!s.Enabled) {
        // Every row fits: the list goes back to its top.
        vscroll_->setValue(0);
        vscroll_->setEnabled(false);
        return;
    }
    // If the value lies above the new maximum, Qt lowers it and signals the change, so the list
    // moves back into range.
    vscroll_->setMaximum(s.Max);
    vscroll_->setEnabled(true);
}

// Calls the derived class's virtual methods through LayoutContent, so it can run only from the
// derived constructor onwards, once the buttons exist.
void SongListWindow::SizeToDesign() {
    ResizeInside(this, content_, QSize(width_, kMaxInsideHeight));
    LayoutContent();
}

void SongListWindow::showEvent(QShowEvent* event) {
    // In the frame the title bar may take another height than it did when the
    // window was made.
    if (!sized_) {
        // Only the first showing sizes the window; later ones keep the size the user gave it.
        sized_ = true;
        SizeToDesign();
    }
    QMdiSubWindow::showEvent(event);
}

void SongListWindow::resizeEvent(QResizeEvent* event) {
    QMdiSubWindow::resizeEvent(event);
    // An inside of 221 is 20 too high, so the window shrinks by 20. That resize brings its own
    // event, which does the layout, hence the early return.
    const int excess = content_->height() - kMaxInsideHeight;
    if (excess > 0) {
        resize(width(), height() - excess);
        return;
    }
    LayoutContent();
}

void SongListWindow::closeEvent(QCloseEvent* event) {
    if (ProgramClosing()) {
        QMdiSubWindow::closeEvent(event);
        return;
    }
    // The user's close only hides the window.
    event->ignore();
    hide();
}

}  // namespace mvr
