// Quillon with its user interface: the window, or a job file run with its
// message boxes shown. The program loads this module only when a display is
// there or no job file is named.

#include <QApplication>
#include <cstdio>
#include <string>
#include <type_traits>

#include "base/TextRoutines.h"
#include "platform/ui/Ui.h"
#include "tools/quillon/QuillonBuild.h"
#include "tools/quillon/QuillonUiModule.h"
#include "tools/quillon/windows/Form1.h"
#include "ui/program/ProgramIcon.h"
#include "ui/program/QtUi.h"

namespace {

// A job run shows its messages in boxes and writes them to standard error as
// well, as the run without a display does: whoever started the job reads there
// why it failed.
class JobUi final : public mvr::QtUi {
public:
    mvr::ui::Answer ShowMessage(const mvr::ui::Message& message) override {
        std::fprintf(stderr, "%s: %s\n", message.title.c_str(), message.text.c_str());
        return QtUi::ShowMessage(message);
    }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int QuillonUiMain(int argc, char** argv, const char* commandLine) {
    static_assert(std::is_same_v<decltype(QuillonUiMain), mvr::quillon::UiEntry>);
    const std::string line = commandLine != nullptr ? commandLine : "";
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    mvr::QtUi windowUi;
    JobUi jobUi;
    mvr::ui::InstallUi(line.empty() ? &windowUi : static_cast<mvr::QtUi*>(&jobUi));
    mvr::InstallProgramIcon();
    mvr::ChDirToAppPath();

    if (!line.empty()) {
        mvr::quillon::QuillonBuild build;
        const int status = mvr::quillon::RunJobFile(line, build);
        mvr::ui::InstallUi(nullptr);
        return status;
    }
    mvr::quillon::Form1 window;
    window.show();
    const int status = QApplication::exec();
    mvr::ui::InstallUi(nullptr);
    return status;
}
