/*
 * Paints a strip of tabs parsed from one string and turns left clicks into a selection. tabsText_
 * and the parsed tabs_ are always replaced together, and both painting and hit testing derive the
 * boxes from tabs_ through tabs::Layout, so what is drawn and what is clicked agree. A press
 * records what lies under the pointer, the release decides whether that was a click, and Select
 * repaints and reports it.
 */
#include "ui/controls/CoolTab.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/controls/ControlSupport.h"

namespace mvr::controls {
namespace {
// Used for drawing the captions and for hit testing them in CaptionAt, so both change together.
constexpr std::int32_t kCaptionHeight = 12;

void Row(QPainter& p, const Rgb& c, int y, int x1, int x2) {
    // A line from x1 to x2, the end point excluded.
    if (x2 > x1) p.fillRect(x1, y, x2 - x1, 1, ToQColor(c));
}
}  // namespace

CoolTab::CoolTab(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // colours_ has no initialiser, so this call gives it its first values.
    InitProperties();
}

// which indexes colours_ and kColourNames alike and must lie in 0 to 6. The signal is raised even
// when the colour stays the same.
void CoolTab::SetColour(int which, std::int32_t v) {
    colours_[which] = v;
    Q_EMIT PropertyChanged(kColourNames[which]);
    update();
}

void CoolTab::SetTabs(const QString& tabs) {
    tabsText_ = tabs;
    // The selected index is kept: if it was 3 and the new string has two tabs, no tab is drawn as
    // selected until the next click.
    tabs_ = tabs::ParseTabs(tabs.toStdString());
    Q_EMIT PropertyChanged("Tabs");
    update();
}

void CoolTab::InitProperties() {
    for (int i = 0; i < 7; ++i) colours_[i] = kColourDefaults[i];
    tabsText_ = "-1;Tab 1";
    tabs_ = tabs::ParseTabs(tabsText_.toStdString());
}

void CoolTab::ReadProperties(const DesignStore& s) {
    for (int i = 0; i < 7; ++i) colours_[i] = s.ReadLong(kColourNames[i], kColourDefaults[i]);
    tabsText_ = QString::fromStdString(s.ReadText("Tabs", "-1;Tab 1"));
    tabs_ = tabs::ParseTabs(tabsText_.toStdString());
    update();
}

void CoolTab::WriteProperties(DesignStore& s) const {
    for (int i = 0; i < 4; ++i) s.WriteUnlessDefault(kColourNames[i], colours_[i], kColourDefaults[i]);
    s.WriteUnlessDefault("Tabs", tabsText_.toStdString(), std::string("-1;Tab 1"));
    for (int i = 4; i < 7; ++i) s.WriteUnlessDefault(kColourNames[i], colours_[i], kColourDefaults[i]);
}

void CoolTab::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int W = width(), H = height();
    p.fillRect(rect(), ToQColor(static_cast<std::uint32_t>(kSysButtonFace)));
    const auto rows = tabs::Rows(colours_[2], colours_[3], H);
    for (std::size_t i = 0; i < rows.size(); ++i) Row(p, rows[i], static_cast<int>(i) + 1, 1, W);
    if (rows.empty()) return;  // under 2 pixels high there is nothing to draw

    const auto selectedRows = tabs::Rows(colours_[0], colours_[1], H);
    const auto boxes = tabs::Layout(tabs_);
    const int captionTop = tabs::CaptionTop(H);
    p.setFont(DefaultControlFont());
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        const int x = boxes[k].left, w = boxes[k].width;
        // A box with left 0 and width 40 gets its side lines at x = 0 and x = 40; the top line and
        // the selected gradient fill x = 1 to 39 between them.
        p.fillRect(x, 1, 1, H - 1, ToQColor(static_cast<std::uint32_t>(colours_[4])));
        p.fillRect(x + w, 1, 1, H - 1, ToQColor(static_cast<std::uint32_t>(colours_[6])));
        if (w > 1) p.fillRect(x + 1, 0, w - 1, 1, ToQColor(static_cast<std::uint32_t>(colours_[5])));
        if (static_cast<std::int32_t>(k) == selected_) {
            for (std::size_t i = 0; i < selectedRows.size(); ++i) {
                Row(p, selectedRows[i], static_cast<int>(i) + 1, x + 1, x + w);
            }
        }
        p.setPen(Qt::black);
        p.drawText(QRect(x, captionTop, w, kCaptionHeight), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
                   QString::fromStdString(tabs_[k].caption));
    }
}

std::int32_t CoolTab::CaptionAt(std::int32_t x, std::int32_t y) const {
    const auto boxes = tabs::Layout(tabs_);
    const int top = tabs::CaptionTop(height());
    // Searches from the last tab back, as later captions are painted over earlier ones. The ranges
    // exclude their end: with left 0 and width 40, x = 39 hits and x = 40 does not.
    for (std::int32_t k = static_cast<std::int32_t>(boxes.size()) - 1; k >= 0; --k) {
        if (x >= boxes[k].left && x < boxes[k].left + boxes[k].width && y >= top && y < top + kCaptionHeight) return k;
    }
    return -1;
}

void CoolTab::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint pt = event->position().toPoint();
    pressedCaption_ = CaptionAt(pt.x(), pt.y());
    leftDown_ = true;
}

void CoolTab::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pt = event->position().toPoint();
    lastReleaseX_ = pt.x();
    if (event->button() != Qt::LeftButton || !leftDown_) return;
    leftDown_ = false;
    // A click is a press and release over the same element.
    if (!rect().contains(pt) || CaptionAt(pt.x(), pt.y()) != pressedCaption_) return;
    if (pressedCaption_ >= 0) {
        Select(pressedCaption_);
        return;
    }
    // A click on the surface picks the tab by the release x alone, whatever the height.
    const std::int32_t k = tabs::TabAt(tabs::Layout(tabs_), lastReleaseX_);
    if (k >= 0) Select(k);
}

void CoolTab::Select(std::int32_t k) {
    selected_ = k;
    // repaint draws at once, unlike update, so the new tab is visible before the slots run.
    // Clicking the tab already selected reports it again.
    repaint();
    Q_EMIT TabSelected(k);
}

}  // namespace mvr::controls
