// Lumetra: plays a tutorial video under its script of captions; with "-edit"
// it edits such scripts. The command line is the arguments joined with single
// blanks: empty for an idle viewer, "-edit", or the path of a script to play.

#include <QApplication>
#include <cstdio>
#include <string>

#include "base/TextRoutines.h"
#include "platform/video/VideoPlayback.h"
#include "tools/lumetra/windows/ViewerMain.h"
#include "ui/program/QtUi.h"

namespace {

// The program's boxes and dialogs, with its console lines on standard error.
class LumetraUi final : public mvr::QtUi {
public:
    void ConsoleLog(const std::string& line) override {
        std::fprintf(stderr, "%s\n", line.c_str());
        QtUi::ConsoleLog(line);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const std::string commandLine = mvr::JoinCommandLine(argc, argv);
    mvr::video::PrepareVideoBackend();
    QApplication app(argc, argv);
    LumetraUi ui;
    mvr::ui::InstallUi(&ui);
    auto viewer = mvr::lumetra::ViewerMain(commandLine);
    const int status = viewer ? QApplication::exec() : 1;
    viewer.reset();
    mvr::ui::InstallUi(nullptr);
    return status;
}
