#pragma once
// Menus, combo box lists and child windows' close boxes driven with clicks as a
// user drives them: the menu bar's menu and each submenu down a chain opened,
// an item clicked, the popup that opens next found on the screen. Each step
// waits for what it opens to be shown and fails the test when it never is.

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace mvr::test {

// The menus from the menu bar's down to the item's own.
inline std::vector<QMenu*> MenusAbove(QAction* item) {
    std::vector<QMenu*> chain;
    for (QObject* p = item->parent(); p; p = p->parent())
        if (auto* m = qobject_cast<QMenu*>(p)) chain.insert(chain.begin(), m);
    return chain;
}

// Opens the menu bar's menu chain[0] and each submenu down the chain with clicks.
inline void OpenMenus(QMenuBar* bar, const std::vector<QMenu*>& chain) {
    ASSERT_FALSE(chain.empty());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(chain[0]->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chain[0])) << chain[0]->title().toStdString();
    for (std::size_t i = 1; i < chain.size(); ++i) {
        const QPoint at = chain[i - 1]->actionGeometry(chain[i]->menuAction()).center();
        QTest::mouseMove(chain[i - 1], at);
        QTest::mouseClick(chain[i - 1], Qt::LeftButton, {}, at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return chain[i]->isVisible(); }, 5000)) << chain[i]->title().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(chain[i])) << chain[i]->title().toStdString();
    }
}

// Opens the menus down the chain with clicks, then clicks the item of its last menu.
inline void ChooseInMenus(QMenuBar* bar, const std::vector<QMenu*>& chain, QAction* item) {
    ASSERT_NE(item, nullptr);
    ASSERT_NO_FATAL_FAILURE(OpenMenus(bar, chain));
    QMenu* last = chain.back();
    ASSERT_TRUE(item->isEnabled()) << item->text().toStdString();
    QTest::mouseMove(last, last->actionGeometry(item).center());
    QTest::mouseClick(last, Qt::LeftButton, {}, last->actionGeometry(item).center());
    QApplication::processEvents();
}

// The popup menu that opens next (other than `notThis`), shown on the screen;
// nullptr when none opens.
inline QMenu* NextPopup(QWidget* notThis = nullptr) {
    QMenu* menu = nullptr;
    const bool open = QTest::qWaitFor(
        [&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu != nullptr && menu != notThis && menu->isVisible();
        },
        5000);
    return open && QTest::qWaitForWindowExposed(menu) ? menu : nullptr;
}

// Chooses the entry `downs` arrow presses down in the popup menu that opens
// next, for a menu that runs its own event loop (exec) once the click that
// opens it is sent; it waits for the menu for at most two seconds, and the
// test sees the choice's outcome.
inline void ChooseInNextPopup(int downs) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, downs] {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup && ++*tries < 200) return;
        timer->stop();
        timer->deleteLater();
        if (!popup) return;
        for (int i = 0; i < downs; ++i) QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    timer->start(10);
}

// Opens a combo box's list with a click and clicks the entry at `index`.
inline void ChooseInCombo(QComboBox* box, int index) {
    ASSERT_TRUE(box->isVisible() && box->isEnabled()) << box->objectName().toStdString();
    // An editable box opens its list from its arrow, at its right end.
    const QPoint arrow = box->isEditable() ? QPoint(box->width() - 6, box->height() / 2) : box->rect().center();
    QTest::mouseMove(box, arrow);
    QTest::mouseClick(box, Qt::LeftButton, {}, arrow);
    QAbstractItemView* view = box->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, 5000)) << box->objectName().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    // The list takes no release for a double click's time after it opens.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    const QRect r = view->visualRect(box->model()->index(index, 0));
    QTest::mouseMove(view->viewport(), r.center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isVisible(); }, 5000));
}
// The same for the entry of this text.
inline void ChooseInCombo(QComboBox* box, const QString& text) {
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    ChooseInCombo(box, index);
}

// A click on a child window's close box, where its style draws it.
inline void ClickCloseBox(QMdiSubWindow* w) {
    QStyleOptionTitleBar opt;
    opt.initFrom(w);
    opt.titleBarFlags = w->windowFlags();
    opt.titleBarState = static_cast<int>(w->windowState());
    opt.subControls = QStyle::SC_All;
    opt.text = w->windowTitle();
    const int border = w->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, w);
    const int height = w->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, w);
    opt.rect = QRect(border, border, w->width() - 2 * border, height);
    const QRect box = w->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarCloseButton, w);
    ASSERT_TRUE(box.isValid());
    // The child window takes a press for the title-bar control the pointer last
    // moved over. The pointer is moved there on the server, whose motion a busy
    // machine may deliver only after the click: the move is also given to the
    // window at once, as the server's would be.
    QTest::mouseMove(w, box.center());
    QMouseEvent move(QEvent::MouseMove, QPointF(box.center()), QPointF(w->mapToGlobal(box.center())), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QTest::mouseClick(w, Qt::LeftButton, {}, box.center());
}

}  // namespace mvr::test
