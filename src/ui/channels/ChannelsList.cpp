#include "ui/channels/ChannelsList.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>

#include "model/GlobalChannelsManager.h"
#include "model/ViewInterfaces.h"
#include "ui/controls/CoolHBar.h"
#include "ui/controls/DrawnLogic.h"
#include "ui/controls/wbButton.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {

namespace {

QColor Q(const ListRgb& c) { return QColor(c.r, c.g, c.b); }
QRect Q(const ListRect& r) { return QRect(r.x, r.y, r.w, r.h); }
std::int32_t Packed(const ListRgb& c) { return controls::ComposeRGB(c.r, c.g, c.b); }

const QFont& NumberFont() {
    static const QFont f = [] {
        QFont font(QStringLiteral("Times New Roman"));
        font.setPointSizeF(12.75);
        font.setBold(true);
        font.setItalic(true);
        return font;
    }();
    return f;
}
const QFont& NameFont() {
    static const QFont f = [] {
        QFont font(QStringLiteral("Times New Roman"));
        font.setPointSizeF(9.75);
        font.setBold(true);
        return font;
    }();
    return f;
}
const QFont& SmallFont() {
    static const QFont f = [] {
        QFont font;
        font.setPixelSize(10);
        return font;
    }();
    return f;
}

}  // namespace

QImage ChannelsListHintPicture(int N) {
    QImage image(189, 61, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(255, 255, 225));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(0, 0, 188, 60);
    QFont font;
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(Qt::black);
    if (N == 0) {
        p.drawText(QRect(6, 4, 177, 53), Qt::AlignLeft | Qt::TextWordWrap,
                   QStringLiteral("A song needs a channel. Add one with the Edit menu's \"Add new channel\" item."));
    } else {
        p.drawText(QRect(6, 4, 177, 16), Qt::AlignLeft, QStringLiteral("Press the record button"));
        p.setBrush(QColor(220, 0, 0));
        p.setPen(QColor(128, 0, 0));
        p.drawEllipse(QPoint(132, 12), 5, 5);
        p.setPen(Qt::black);
        p.drawText(QRect(6, 20, 177, 36), Qt::AlignLeft | Qt::TextWordWrap,
                   QStringLiteral("to record on the new channel."));
    }
    return image;
}

ChannelsList::ChannelsList(ChannelsListModel& List, QWidget* parent)
    : QWidget(parent), list_(List), logic_(List) {
    setObjectName(QStringLiteral("ChannelsList1"));
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(false);
    vscroll_ = new QScrollBar(Qt::Vertical, this);
    vscroll_->setObjectName(QStringLiteral("VScroll1"));
    vscroll_->hide();
    ConnectCommand(vscroll_, &QScrollBar::valueChanged, this, [this](int v) {
        if (syncing_) return;
        EndRename();  // a scroll ends the edit as leaving the box does
        list_.SetScrollOffset(v);
    });
    text1_ = new QLineEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->hide();
    text1_->installEventFilter(this);
    BuildMenus();
    logic_.ChannelClicked = [this](std::int32_t id) { Q_EMIT ChannelClicked(id); };
    logic_.ChannelDblClicked = [this](std::int32_t id) { Q_EMIT ChannelDblClicked(id); };
    logic_.UpdatePropertiesWindow = [this](std::int32_t id) { Q_EMIT UpdatePropertiesWindow(id); };
    list_.Display = this;
}

ChannelsList::~ChannelsList() {
    if (list_.Display == this) list_.Display = nullptr;
}

void ChannelsList::BuildMenus() {
    addMenu_ = new QMenu(this);
    addMenu_->setObjectName(QStringLiteral("AddChannelMenu"));
    addSubmenu_ = addMenu_->addMenu(QStringLiteral("Add new channel"));
    addSubmenu_->setObjectName(QStringLiteral("mnu_Add_new_channel"));
    for (int i = 0; i < kAddMenuItems; ++i) {
        const QString text = QString::fromLatin1(AddMenuText(i));
        QAction* a = text == QStringLiteral("-") ? addSubmenu_->addSeparator() : addSubmenu_->addAction(text);
        a->setObjectName(QStringLiteral("mnu_AddChannel_%1").arg(i));
        addItems_[static_cast<std::size_t>(i)] = a;
        if (text != QStringLiteral("-"))
            ConnectCommand(a, &QAction::triggered, this, [this, i] { logic_.AddMenuClick(i); });
    }
    rowMenu_ = new QMenu(this);
    rowMenu_->setObjectName(QStringLiteral("ChannelPropertiesMenu"));
    const auto item = [this](RowMenuItem which, const char* name, const char* text) {
        QAction* a = rowMenu_->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        rowItems_[static_cast<std::size_t>(which)] = a;
        ConnectCommand(a, &QAction::triggered, this, [this, which] { logic_.RowMenuClick(which); });
    };
    item(RowMenuItem::EventsEditor, "mnu_EventsEditor", "Open Events Editor");
    item(RowMenuItem::Properties, "Mnu_Properties", "Select channel   (View Properties)");
    rowMenu_->addSeparator()->setObjectName(QStringLiteral("mnuspc1"));
    item(RowMenuItem::VolMap, "mnuVolMap", "View Volume Map");
    item(RowMenuItem::PanMap, "mnuPanMap", "View Pan Map");
    rowMenu_->addSeparator()->setObjectName(QStringLiteral("mnuspc2"));
    item(RowMenuItem::Delete, "Mnu_DeleteChannel", "Delete");
    item(RowMenuItem::ViewEventList, "mnuViewEventList", "View event List");
    RowMenuAction(RowMenuItem::ViewEventList)->setVisible(false);
}

ChannelsList::RowControls& ChannelsList::Row(int r) {
    while (static_cast<int>(rows_.size()) <= r) {
        const int row = static_cast<int>(rows_.size());
        RowControls c;
        c.bar = new controls::CoolHBar(this);
        c.bar->setObjectName(QStringLiteral("CoolHBar1_%1").arg(row));
        c.bar->SetMaxValue(100);
        c.bar->setToolTip(QStringLiteral("Volume"));
        c.bar->hide();
        ConnectCommand(c.bar, &controls::CoolHBar::ChangedMouseUp, this,
                       [this, row](std::int32_t v) { logic_.VolumeReleased(row, v); });
        c.patch = new controls::wbButton(this);
        c.patch->setObjectName(QStringLiteral("wbButton3_%1").arg(row));
        c.patch->SetForeColor(0);
        c.patch->setToolTip(QStringLiteral("Click here to change the patch"));
        c.patch->hide();
        ConnectCommand(c.patch, &controls::wbButton::Click, this, [this, row] { logic_.PatchClicked(row); });
        rows_.push_back(c);
    }
    return rows_[static_cast<std::size_t>(r)];
}

controls::CoolHBar* ChannelsList::VolumeBar(int r) { return Row(r).bar; }
controls::wbButton* ChannelsList::PatchButton(int r) { return Row(r).patch; }

void ChannelsList::SyncControls() {
    for (int r = 0; r < std::max<int>(list_.VisibleRows, static_cast<int>(rows_.size())); ++r) {
        RowControls& c = Row(r);
        const ChannelsListRowParts parts = r < list_.VisibleRows ? logic_.RowParts(r) : ChannelsListRowParts{};
        if (!parts.Visible) {
            c.bar->hide();
            c.patch->hide();
            continue;
        }
        if (c.bar->geometry() != Q(parts.VolBar)) c.bar->setGeometry(Q(parts.VolBar));
        const std::int32_t rgb1 = Packed(parts.BarStart), rgb2 = Packed(parts.BarEnd);
        if (c.bar->RGB1() != rgb1 || c.bar->RGB2() != rgb2) {
            // The bar repaints once for the two colours.
            c.bar->AvoidColorUpdate = true;
            c.bar->SetRGB1(rgb1);
            c.bar->AvoidColorUpdate = false;
            c.bar->SetRGB2(rgb2);
        }
        c.bar->SetValue(parts.Vol);
        c.bar->show();
        if (!parts.PatchShown) {
            c.patch->hide();
            continue;
        }
        if (c.patch->geometry() != Q(parts.Patch)) c.patch->setGeometry(Q(parts.Patch));
        const QString caption = QString::fromStdString(parts.PatchText);
        if (c.patch->Caption() != caption) c.patch->SetCaption(caption);
        c.patch->setEnabled(parts.PatchEnabled);
        c.patch->show();
    }
}

void ChannelsList::ChannelsListChanged() {
    syncing_ = true;
    vscroll_->setRange(0, list_.ScrollMax);
    vscroll_->setValue(list_.ScrollOffset);
    vscroll_->setVisible(list_.ScrollBarVisible);
    syncing_ = false;
    SyncControls();
    update();
}

void ChannelsList::resizeEvent(QResizeEvent*) {
    list_.SetListHeight(height());
    vscroll_->setGeometry(207, 0, 15, std::max(height() - 4, 0));
    ChannelsListChanged();
}

void ChannelsList::PaintRow(QPainter& p, const ChannelsListRowParts& parts) {
    const QRect frame = Q(parts.Frame);
    p.fillRect(Q(parts.Background), Q(parts.BackgroundFill));
    for (int k = 0; k < 16; ++k)
        p.fillRect(QRect(2 * k, frame.top(), 2, parts.GradientHeight), Q(parts.Gradient[static_cast<std::size_t>(k)]));
    p.fillRect(Q(parts.NameBar), Q(parts.NameBarFill));
    p.setPen(Q(parts.FrameBorder));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    p.setPen(Qt::white);
    p.drawLine(frame.left() + 1, frame.top() + 1, frame.right() - 1, frame.top() + 1);
    p.drawLine(frame.right() - 1, frame.top() + 1, frame.right() - 1, frame.bottom() - 1);
    const QRect box = Q(parts.NumberBox);
    p.fillRect(box, QColor(224, 224, 224));
    p.setPen(QColor(128, 128, 128));
    p.drawLine(box.left() + 1, box.bottom() + 1, box.right() + 1, box.bottom() + 1);
    p.drawLine(box.right() + 1, box.top() + 1, box.right() + 1, box.bottom() + 1);
    p.setPen(Qt::black);
    p.setFont(NumberFont());
    p.drawText(Q(parts.Number), Qt::AlignCenter, QString::fromStdString(parts.NumberText));
    p.setFont(NameFont());
    p.drawText(Q(parts.Name), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(parts.NameText));
    p.setFont(SmallFont());
    for (const auto& [rect, fill, text] : {std::tuple{parts.Solo, parts.SoloFill, "S"}, {parts.Mute, parts.MuteFill, "M"}}) {
        p.fillRect(Q(rect), Q(fill));
        p.setPen(QColor(128, 128, 128));
        p.drawRect(Q(rect).adjusted(0, 0, -1, -1));
        p.setPen(Qt::black);
        p.drawText(Q(rect), Qt::AlignCenter, QString::fromLatin1(text));
    }
    p.drawText(Q(parts.VolLabel), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Vol:"));
    p.drawText(Q(parts.PatchLabel).adjusted(0, 0, parts.PatchShown ? 0 : 80, 0), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(parts.PatchLabelText));
    if (parts.MarkerShown) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QColor(128, 0, 0));
        p.setBrush(QColor(255, 128, 128));
        p.drawRoundedRect(QRectF(Q(parts.Marker)).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(Qt::NoBrush);
    }
    if (parts.SelectionShown) {
        QPen pen(QColor(0, 112, 0), 3);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.drawRect(QRectF(Q(parts.Selection)).adjusted(1.5, 1.5, -1.5, -1.5));
    }
}

void ChannelsList::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), palette().window());
    for (int r = 0; r < list_.VisibleRows; ++r) {
        const QRect band(0, r * ChannelsListLogic::kPitch - 2, width(), ChannelsListLogic::kPitch + 2);
        if (!event->rect().intersects(band)) continue;
        const ChannelsListRowParts parts = logic_.RowParts(r);
        if (parts.Visible) PaintRow(p, parts);
    }
    if (logic_.PlaceholderShown()) {
        const QRect place = Q(logic_.PlaceholderRect());
        p.fillRect(place, Q(logic_.PlaceholderFill()));
        p.fillRect(place, QBrush(Qt::black, Qt::BDiagPattern));
        const QRect marker = Q(logic_.DropMarkerRect());
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(marker).adjusted(1, 1, -1, -1), 8, 8);
        p.setRenderHint(QPainter::Antialiasing, false);
        QFont bold = NameFont();
        p.setFont(bold);
        p.drawText(QRect(marker.left(), marker.top() + 24, marker.width(), 16), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("Move Here"));
    }
    if (list_.InfoVisible) p.drawImage(HintRect().topLeft(), ChannelsListHintPicture(list_.InfoCaptionN == 1 ? 1 : 0));
}

namespace {
std::int32_t ButtonCode(Qt::MouseButton b) {
    return b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : b == Qt::MiddleButton ? 4 : 0;
}
}  // namespace

void ChannelsList::mousePressEvent(QMouseEvent* event) {
    RunGuarded(QStringLiteral("the channel list"), [&] {
        const QPoint pos = event->position().toPoint();
        pressedRow_ = pressedButton_ = -1;
        afterDoubleClick_ = false;
        const std::int32_t r = logic_.RowAt(static_cast<float>(pos.y()));
        if (event->button() == Qt::LeftButton && r >= 0) {
            const ChannelsListRowParts parts = logic_.RowParts(r);
            if (Q(parts.Solo).contains(pos) || Q(parts.Mute).contains(pos)) {
                pressedRow_ = r;
                pressedButton_ = Q(parts.Solo).contains(pos) ? 0 : 1;
                return;
            }
        }
        logic_.MouseDown(ButtonCode(event->button()), static_cast<float>(event->position().y()));
    });
}

void ChannelsList::mouseMoveEvent(QMouseEvent* event) {
    RunGuarded(QStringLiteral("the channel list"), [&] {
        const std::int32_t buttons =
            (event->buttons() & Qt::LeftButton ? 1 : 0) | (event->buttons() & Qt::RightButton ? 2 : 0);
        const std::int32_t before = logic_.DragRow;
        logic_.MouseMove(buttons, static_cast<float>(event->position().y()));
        if (logic_.DragRow != before) {
            SyncControls();
            update();
        }
    });
}

void ChannelsList::mouseReleaseEvent(QMouseEvent* event) {
    RunGuarded(QStringLiteral("the channel list"), [&] {
        const QPoint pos = event->position().toPoint();
        if (pressedRow_ >= 0) {
            const int row = pressedRow_, which = pressedButton_;
            pressedRow_ = pressedButton_ = -1;
            const ChannelsListRowParts parts = logic_.RowParts(row);
            if (event->button() == Qt::LeftButton && parts.Visible &&
                Q(which == 0 ? parts.Solo : parts.Mute).contains(pos)) {
                if (which == 0) logic_.SoloClicked(row);
                else logic_.MuteClicked(row);
            }
            return;
        }
        logic_.MouseUp(ButtonCode(event->button()), static_cast<float>(event->position().y()));
        SyncControls();
        update();
        if (afterDoubleClick_) {  // the release that ends a double click makes no click
            afterDoubleClick_ = false;
            return;
        }
        switch (logic_.Click()) {
        case ChannelsListLogic::Popup::AddMenu:
            addSubmenu_->menuAction()->setEnabled(logic_.AddMenuEnabled);
            addMenu_->popup(mapToGlobal(pos));
            break;
        case ChannelsListLogic::Popup::RowMenu: {
            addSubmenu_->menuAction()->setEnabled(logic_.AddMenuEnabled);
            // The editors and maps open through the view factory; without it they wait.
            const bool editors = Views().Factory != nullptr;
            for (RowMenuItem i : {RowMenuItem::EventsEditor, RowMenuItem::VolMap, RowMenuItem::PanMap})
                RowMenuAction(i)->setEnabled(editors);
            RowMenuAction(RowMenuItem::Delete)->setEnabled(logic_.DeleteEnabled);
            RowMenuAction(RowMenuItem::ViewEventList)->setVisible(logic_.ViewEventListVisible);
            rowMenu_->popup(mapToGlobal(pos));
            break;
        }
        case ChannelsListLogic::Popup::None: break;
        }
    });
}

void ChannelsList::mouseDoubleClickEvent(QMouseEvent* event) {
    RunGuarded(QStringLiteral("the channel list"), [&] {
        afterDoubleClick_ = true;
        if (event->button() != Qt::LeftButton) return;
        const QPoint pos = event->position().toPoint();
        const std::int32_t r = logic_.RowAt(static_cast<float>(pos.y()));
        if (r >= 0) {
            const ChannelsListRowParts parts = logic_.RowParts(r);
            if (Q(parts.Solo).contains(pos) || Q(parts.Mute).contains(pos)) {
                // A second click on S or M toggles again.
                pressedRow_ = r;
                pressedButton_ = Q(parts.Solo).contains(pos) ? 0 : 1;
                afterDoubleClick_ = false;
                return;
            }
            std::string name;
            if (Q(parts.Name).contains(pos) && logic_.BeginRename(r, name)) {
                text1_->setGeometry(28, parts.Name.y + 1, 135, 17);
                text1_->setText(QString::fromStdString(name));
                text1_->raise();
                text1_->show();
                text1_->selectAll();
                text1_->setFocus(Qt::MouseFocusReason);
                return;
            }
        }
        if (logic_.ClickValid) logic_.DblClick();
    });
}

void ChannelsList::EndRename() {
    logic_.RenameCancel();
    if (text1_->isVisible()) text1_->hide();
}

bool ChannelsList::eventFilter(QObject* watched, QEvent* event) {
    if (watched != text1_) return QWidget::eventFilter(watched, event);
    bool handled = false;
    RunGuarded(QStringLiteral("the channel list's rename box"), [&] {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                MarkDialogClosed();
                const std::string textTyped = text1_->text().toStdString();
                logic_.RenameEnter(textTyped);
                text1_->hide();
                handled = true;
            } else if (key == Qt::Key_Escape) {
                MarkDialogClosed();
                EndRename();
                handled = true;
            }
            break;
        }
        case QEvent::KeyRelease: StopHotKeyTimer(); break;
        case QEvent::FocusOut: EndRename(); break;
        default: break;
        }
    });
    return handled;
}

void ChannelsList::keyReleaseEvent(QKeyEvent* event) {
    RunGuarded(QStringLiteral("the channel list"), [&] { PostHotKeyRequest(event); });
}

void ChannelsList::wheelEvent(QWheelEvent* event) {
    RunGuarded(QStringLiteral("the channel list"), [&] {
        if (!list_.ScrollBarVisible) return;
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0) vscroll_->setValue(vscroll_->value() - steps);
    });
}

}  // namespace mvr
