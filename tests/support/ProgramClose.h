#pragma once
// Closing the program a test started in process: its main window closed with
// the project marked saved (no question asked), then what the run left behind
// forgotten: the start-up window, the undo steps and the paths; the system's
// SoundFont folder is the tests' own again.

#include <QApplication>
#include <QEvent>

#include <memory>

#include "base/AppPaths_Class.h"
#include "base/Utilities.h"
#include "model/UndoModule.h"
#include "project/ProjectState.h"
#include "support/SystemSoundFonts.h"
#include "ui/main/frmMain.h"
#include "ui/program/frmStartUp.h"

namespace mvr::test {

// What a run left behind, forgotten: windows that closed themselves go now,
// not in a later test's event loop; then the start-up window, the undo steps
// and the paths.
inline void ForgetProgramRun() {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (frmStartUp* s = frmStartUp::Instance()) delete s;
    UndoModule::ResetUndoModule();
    AppPaths().Clear();
    test::UseTestSystemSoundFonts();
}

inline void CloseProgram(std::unique_ptr<frmMain>& main) {
    if (main) {
        ProjectChanged = false;
        main->close();
        main.reset();
    }
    ForgetProgramRun();
}

}  // namespace mvr::test
