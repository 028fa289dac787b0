// Pictures of Lumetra's windows over the shipped "First steps" tutorial, for a
// person to look at: the player with a caption, the player paused at the paged
// caption ("Auto Paused", Next), and in the editing mode the editor with the
// tutorial's script and the debug window. Taken on a private X server (this
// program run again there), so the video's own window is in the pictures:
//   MELVORA_SCREENSHOT_DIR=/tmp/shots build/tests/bin/lumetra_pictures_test

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/files/PathUtil.h"
#include "platform/video/VideoPlayback.h"
#include "support/QtWaits.h"
#include "support/RecordingUi.h"
#include "support/RerunOnXvfb.h"
#include "support/TempDir.h"
#include "support/WindowControls.h"
#include "tools/lumetra/windows/ViewerMain.h"

namespace mvr::test::e2e40 {
namespace {

using namespace mvr::lumetra;

const std::string kTutorial = std::string(MELVORA_OUTPUT_DIR) + "/videos/first-steps.videodemo";

// The window as the screen shows it, the video's own window included
// (`fromScreen`), or as the window draws itself, whole where the editing
// mode's places put it partly beyond the screen's edge.
void Save(QWidget* w, const char* folder, const char* name, bool fromScreen) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w)) << name;
    QTest::qWait(200);  // the last frame drawn
    const QPixmap picture = fromScreen ? w->screen()->grabWindow(w->winId()) : w->grab();
    ASSERT_FALSE(picture.isNull()) << name;
    EXPECT_EQ(picture.size(), w->size()) << name;
    const QString path = QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name);
    EXPECT_TRUE(picture.save(path)) << name;
}

bool Shown(QWidget* w, const char* name) { return Child<QWidget>(w, name)->isVisible(); }

TEST(LumetraPictures, ThePlayerTheEditorAndTheDebugWindowOverFirstSteps) {
    const char* folder = std::getenv("MELVORA_SCREENSHOT_DIR");
    if (!folder) GTEST_SKIP() << "set MELVORA_SCREENSHOT_DIR to take the pictures";
    if (QGuiApplication::platformName() == "offscreen") {
        if (const std::string why = WhyNotRerunOnXvfb(); !why.empty()) GTEST_SKIP() << why;
        RerunOnXvfb("LumetraPictures.*", 1);
        for (const char* name : {"lumetra-player.png", "lumetra-player-paged.png", "lumetra-editor.png",
                                 "lumetra-debug.png"})
            EXPECT_FALSE(QImage(QString::fromLocal8Bit(folder) + "/" + name).isNull()) << name;
        return;
    }
    std::filesystem::create_directories(folder);
    RecordingUi ui;
    TempDir dir;
    {
        auto viewer = ViewerMain("\"" + kTutorial + "\"");
        ASSERT_NE(viewer, nullptr);
        QWidget* player = viewer->player.get();
        auto* caption = Child<QPlainTextEdit>(player, "Text2");
        // The first caption, once its flash has gone.
        MVR_WAIT_TRUE(!caption->toPlainText().isEmpty() && !Shown(player, "Picture3_0"));
        ASSERT_NO_FATAL_FAILURE(Save(player, folder, "lumetra-player.png", true));
        // The paged caption pauses the video.
        MVR_WAIT_TRUE(Shown(player, "button_Next"));
        EXPECT_TRUE(Shown(player, "Picture_AutoPaused"));
        MVR_WAIT_TRUE(!Shown(player, "Picture3_0"));
        ASSERT_NO_FATAL_FAILURE(Save(player, folder, "lumetra-player-paged.png", true));
    }
    {
        // The editing mode reopens the last script, named by lru.txt in the program folder.
        fs::CreateFolders(dir / "prog");
        dir.Write("prog/lru.txt", kTutorial + "\r\n");
        fs::SetProgramFolder(dir / "prog");
        auto viewer = ViewerMain(" -edit ");
        ASSERT_NE(viewer, nullptr);
        ASSERT_NE(viewer->editor, nullptr);
        ASSERT_NE(viewer->debug, nullptr);
        EXPECT_GT(Child<QListWidget>(viewer->editor.get(), "List1")->count(), 5);
        // The editor's script given to the player and a few seconds played, for
        // the trace lines, the positions and a caption.
        Click(viewer->player.get(), "button_UpdateVideo");
        Click(viewer->player.get(), "button_Play");
        MVR_WAIT_TRUE(!Child<QPlainTextEdit>(viewer->player.get(), "Text2")->toPlainText().isEmpty());
        QTest::qWait(1500);
        ASSERT_NO_FATAL_FAILURE(Save(viewer->editor.get(), folder, "lumetra-editor.png", false));
        ASSERT_NO_FATAL_FAILURE(Save(viewer->debug.get(), folder, "lumetra-debug.png", false));
        ASSERT_NO_FATAL_FAILURE(Save(viewer->player.get(), folder, "lumetra-player-editing.png", true));
    }
    fs::SetProgramFolder(std::string());
    EXPECT_TRUE(ui.messages.empty()) << testing::PrintToString(ui.Texts());
}

}  // namespace
}  // namespace mvr::test::e2e40

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    mvr::video::PrepareVideoBackend();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
