#include "ui/support/SubWindowTitle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QWidget>

namespace mvr {

TitleGivenLast::TitleGivenLast(QWidget* Window) : window_(Window), title_(Window->windowTitle()) {
    if (!title_.isEmpty()) window_->setWindowTitle(QString());
}

TitleGivenLast::~TitleGivenLast() {
    if (title_.isEmpty()) return;
    // The size constraints the set-up asked for, measured now while the title bar is still blank.
    auto* sub = qobject_cast<QMdiSubWindow*>(window_);
    if (!sub) sub = qobject_cast<QMdiSubWindow*>(window_->parentWidget());
    if (sub) QCoreApplication::sendPostedEvents(sub, QEvent::LayoutRequest);
    window_->setWindowTitle(title_);
}

}  // namespace mvr
