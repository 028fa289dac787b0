#pragma once
// The frame the editors' window tests open their editors in: a shown main
// window of 1100 x 800 with an MDI area, where the installed view factory puts
// the editors.

#include <QMainWindow>
#include <QMdiArea>

#include <memory>

#include "ui/editors/events/frmEventsEditor.h"

namespace mvr::test {

inline QMdiArea* OpenEditorFrame(std::unique_ptr<QMainWindow>& frame) {
    frame = std::make_unique<QMainWindow>();
    auto* area = new QMdiArea;
    frame->setCentralWidget(area);
    frame->resize(1100, 800);
    frame->show();
    InstallEditorWindows(area);
    return area;
}

}  // namespace mvr::test
