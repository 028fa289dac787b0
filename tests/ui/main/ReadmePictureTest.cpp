// The main window the README shows, as a user gets there: Melvora2 started on
// a private X server (Qt's xcb platform), a MIDI file of four parts (piano,
// bass, strings, drums) imported from File > Import > "Midi file...", each
// channel given its name, the piano selected with a click on its row and its
// events editor opened with a double click there. The window, 1024 x 768, is
// saved as readme-main-window.png in the build's window-pictures folder (or in
// MELVORA_SCREENSHOT_DIR); `make readme-pictures` copies it into docs/.

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "model/ChannelClass.h"
#include "model/GlobalChannelsManager.h"
#include "program/MsgManager.h"
#include "support/ChannelRows.h"
#include "support/MidiFileBytes.h"
#include "support/ProgramSession.h"
#include "support/UserClicks.h"
#include "support/WindowPictures.h"
#include "ui/editors/events/EventsEditorCtrl.h"
#include "ui/editors/events/frmEventsEditor.h"

namespace mvr::test {
namespace {

struct Part {
    const char* name;
    std::uint8_t channel;
    int program;
};
constexpr Part kParts[] = {{"Piano", 0, 0}, {"Bass", 1, 33}, {"Strings", 2, 48}, {"Drums", 9, 0}};

// Eight bars at 100 beats a minute over C, Am, F, G: a piano melody in half
// notes over its chords, a bass on the roots, held strings and a kick, snare and hi-hat beat.
std::string Song() {
    const std::uint8_t roots[4] = {48, 45, 41, 43};
    const std::uint8_t thirds[4] = {4, 3, 4, 4};
    const std::uint8_t melody[16] = {72, 76, 79, 76, 72, 76, 81, 79, 77, 76, 74, 72, 74, 71, 74, 79};
    std::vector<MidiNote> piano, bass, strings, drums;
    for (int bar = 0; bar < 8; ++bar) {
        const double b = bar * 4.0;
        const std::uint8_t root = roots[bar % 4];
        for (std::uint8_t k : {root, static_cast<std::uint8_t>(root + thirds[bar % 4]), static_cast<std::uint8_t>(root + 7)}) {
            piano.push_back({b, 2.0, static_cast<std::uint8_t>(k + 12)});
            strings.push_back({b, 4.0, static_cast<std::uint8_t>(k + 12)});
        }
        for (int i = 0; i < 2; ++i) piano.push_back({b + 2 * i, 2.0, melody[bar * 2 + i]});
        bass.push_back({b, 1.5, root});
        bass.push_back({b + 2, 1.5, static_cast<std::uint8_t>(root + 7)});
        for (int beat = 0; beat < 4; ++beat) {
            drums.push_back({b + beat, 0.5, static_cast<std::uint8_t>(beat % 2 == 0 ? 36 : 38)});
            drums.push_back({b + beat + 0.5, 0.5, 42});
        }
    }
    MidiBytes file;
    Chunk(file, "MThd", {0, 1, 0, 5, 0, 192});
    Chunk(file, "MTrk", TempoTrack(100));
    const std::vector<MidiNote>* notes[4] = {&piano, &bass, &strings, &drums};
    for (int i = 0; i < 4; ++i) Chunk(file, "MTrk", NoteTrack(kParts[i].channel, *notes[i], kParts[i].program));
    return std::string(file.begin(), file.end());
}

class ReadmePicture : public ProgramSession {
protected:
    void SetUp() override {
        ProgramSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(CopyShippedTemplate("default.mvr"));
        // The tutorials' list files, for the tutorial panel under the channel list.
        for (const char* name : {"first-steps.xml", "keyboard-setup.xml", "save-and-export.xml"})
            ASSERT_NO_FATAL_FAILURE(CopyShipped(std::string("videos/") + name));
    }
    // The slot of the imported channel of this MIDI channel; -1 for none.
    static std::int32_t SlotOfOutput(std::uint8_t channel) {
        for (std::int32_t s = 0; s < kUserChannelSlots; ++s)
            if (ChannelSlotInUse(s) && ChannelTable[static_cast<std::size_t>(s)].OutputIndex == channel) return s;
        return -1;
    }
};

TEST_F(ReadmePicture, TheMainWindowWithASongOfFourChannelsAndThePianoInItsEditor) {
    ASSERT_NO_FATAL_FAILURE(Start());
    main->resize(1024, 768);

    // File > Import > "Midi file...".
    ui.fileAnswers = {dir.Write("songs/four parts.mid", Song())};
    Choose({main->FileMenu(), main->ImportMenu()}, main->ImportMenu()->findChild<QAction*>("mnu_ImportMidi"));
    ASSERT_TRUE(QTest::qWaitFor([] { return ChannelCount == 4 && !IsBusy(); }, 10000)) << testing::PrintToString(ui.Texts());
    std::int32_t pianoSlot = -1;
    for (const Part& p : kParts) {
        const std::int32_t slot = SlotOfOutput(p.channel);
        ASSERT_GE(slot, 0) << p.name;
        if (p.channel == 0) pianoSlot = slot;
        SendMsg(Msg_SetChannelName, ChannelTable[static_cast<std::size_t>(slot)].ChannelID, std::string(p.name));
    }
    const std::int32_t piano = ChannelTable[static_cast<std::size_t>(pianoSlot)].ChannelID;

    // A click on the piano's row selects it, a double click opens its editor.
    ChannelsList* list = main->ChannelsPane();
    const QPoint row = ChannelRowPoint(*list, piano);
    QTest::mouseClick(list, Qt::LeftButton, {}, row);
    QTest::mouseDClick(list, Qt::LeftButton, {}, row);
    QTest::mouseRelease(list, Qt::LeftButton, {}, row);
    auto* editor = dynamic_cast<EventsEditorCtrl*>(ChannelObjects[static_cast<std::size_t>(pianoSlot)].EventsEditor.get());
    ASSERT_NE(editor, nullptr);
    auto* window = qobject_cast<frmEventsEditor*>(EditorFrameOf(editor));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 5000));
    EXPECT_EQ(main->MdiArea()->activeSubWindow(), window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Midi events Editor [Piano]"));
    window->showNormal();
    window->setGeometry(4, 4, 720, 430);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->ResizeRedrawPending; }, 5000));
    // Zoomed in from its box, as a user makes the notes wide enough to read.
    ASSERT_NO_FATAL_FAILURE(ChooseInCombo(editor->Combo1(), QStringLiteral("200 %")));
    EXPECT_EQ(editor->ZoomComboText, "200 %");
    // Nine rows up with the scroll bar's arrow key, to the melody above the chords.
    QScrollBar* rows = editor->VScroll1Bar();
    const int top = std::max(0, rows->value() - 9 * editor->RowHeight);
    rows->setFocus();
    while (rows->value() > top) QTest::keyClick(rows, Qt::Key_Up);
    EXPECT_EQ(editor->NoteAreaTop, -rows->value());
    QTest::qWait(200);

    const QImage picture = main->grab().toImage();
    EXPECT_EQ(picture.size(), QSize(1024, 768));
    const QString file = WindowPictureFile(QStringLiteral(MELVORA_WINDOW_PICTURES_DIR), QStringLiteral("readme-main-window"));
    ASSERT_TRUE(picture.save(file)) << file.toStdString();
}

}  // namespace
}  // namespace mvr::test

int main(int argc, char** argv) { return mvr::test::RunProgramTests(argc, argv); }
