#pragma once
// The Music Creator window under the program's dispatcher and undo stacks: a
// program folder with the help pages its help pane lists, 120 beats a minute,
// and the window opened as the program installs it, shown on the screen. After
// each test the window is closed as the program closes it, with any other
// window left open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>

#include "model/ModelGlobals.h"
#include "model/ViewInterfaces.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "platform/files/PathUtil.h"
#include "program/dispatcher/DispatcherTestSupport.h"
#include "ui/musiccreator/frmMusicCreator.h"
#include "ui/program/WindowRoutines.h"
#include "ui/support/MCPartBox.h"

namespace mvr::test {

class ArrangerWindowTest : public UndoDispatcherTest {
protected:
    void SetUp() override {
        UndoDispatcherTest::SetUp();
        std::filesystem::create_directories(dir / "prog/help/mc");
        for (const char* page : {"intro.html", "basics.html"}) dir.Write("prog/help/mc/" + std::string(page), "<p>x</p>");
        dir.Write("prog/help/mc/index.txt", "Introduction; intro.html\nBasics; basics.html\n");
        fs::SetProgramFolder(dir / "prog");
        SongBPM = 120;
    }
    void TearDown() override {
        SetProgramClosing(true);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window.get() && w->isVisible()) w->close();
        Views().MusicCreator = nullptr;
        window.reset();
        SetProgramClosing(false);
        MCPartBoxes() = nullptr;
        fs::SetProgramFolder("");
        UndoDispatcherTest::TearDown();
    }
    // The new file's settings, then the window as the program installs it, shown.
    void OpenWindow() {
        InitNewFileSettings();
        window = std::unique_ptr<frmMusicCreator>(InstallMusicCreatorWindow(nullptr));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    std::unique_ptr<frmMusicCreator> window;
};

}  // namespace mvr::test
