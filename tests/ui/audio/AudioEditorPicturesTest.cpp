// A picture of the audio editor window, offscreen and again on Xvfb, written to
// the build folder (editor-pictures/audio-editor-offscreen.png and
// audio-editor-xcb.png) for a person to look at: clips
// on two takes (one stereo) over real project files, a fade-in and a fade-out, a
// selected clip, the grid, a point mark and an area mark, the recording area,
// chords on the chord ruler and the play cursor. The picture is checked against
// what it was painted from: the clips' grounds and borders, the fades' shades,
// the grid lines, the take band, the marks, the recording-area markers and the
// play cursor over the lanes and over a clip.

#include <QDir>
#include <QImage>
#include <filesystem>
#include <QGuiApplication>
#include <QLabel>

#include "AudioEditorWindowFixture.h"
#include "base/NoteNames.h"
#include "input/NotesStuff.h"
#include "musiccreator/engine/MusicCreatorSong.h"
#include "support/RerunOnXvfb.h"
#include "support/RunAndRead.h"
#include "support/Sanitizers.h"
#include "support/Xvfb.h"
#include "ui/controls/CoolToolBar.h"

namespace mvr::test {
namespace {

constexpr std::int32_t Bgr(int r, int g, int b) { return r | (g << 8) | (b << 16); }

QString PictureFile(const QString& name) {
    const QString dir = QStringLiteral(MELVORA_PICTURES_DIR);
    QDir().mkpath(dir);
    return dir + "/" + name + "-" + QGuiApplication::platformName() + ".png";
}

class Pictures : public AudioEditorWindowTest {};

TEST_F(Pictures, TheEditorWithClipsOnTwoTakesFadesASelectionMarksAndTheGrid) {
    InitChordTypes();
    Global_Notation = 0;
    MCSong.pvUbound_BarsData = 3;
    MCSong.Bars[0] = BarsData{0, 0, -1, 0, 0};  // C
    MCSong.Bars[1] = BarsData{9, 1, -1, 0, 0};  // A minor
    MCSong.Bars[3] = BarsData{7, 0, -1, 0, 0};  // G
    SendMsg(Msg_SetTempo, 120);  // 500 ms a beat, 14 pixels at 100 %
    MarksTable.fill(MarkRecord{});
    MarksTable[0] = MarkRecord{-1, 6.0, -1.0, "Verse", Bgr(255, 220, 120)};
    MarksTable[1] = MarkRecord{-1, 24.0, 30.0, "Chorus", Bgr(160, 224, 255)};

    const std::int32_t id = NewAudioChannel("Voice");
    frmAudioEditor* e = EditorOf(id);
    ASSERT_NE(e, nullptr);
    SetClient(e, 760, 523);
    const std::int32_t mono = ToneFile(2000, 1, 0.08, 3);
    const std::int32_t stereo = ToneFile(3000, 2, 0.05, 4);
    const std::int32_t a = AddClip(id, 2.0, 0, mono, 2000, 500, -1);     // beats 2 to 6, fade-in 1 beat
    const std::int32_t b = AddClip(id, 12.0, 0, mono, 2000, -1, 1500);   // beats 12 to 16, fade-out its last beat
    const std::int32_t c = AddClip(id, 8.0, 1, stereo, 3000, -1, -1);    // take 2, beats 8 to 14
    Editors_LoadMarks();
    SendMsg(Msg_SetRecStart, 1.0);
    SendMsg(Msg_SetRecEnd, 36.0);
    // The selection and the grid as the user makes them.
    QTest::mouseClick(ViewOf(e, b), Qt::LeftButton, {}, QPoint(3, 50));
    {
        controls::CoolToolBar* bar = e->CoolToolBar1();
        std::int32_t x, y, w, h, special;
        std::string caption;
        bar->GetButtonData(12, x, y, w, h, caption, special);
        ASSERT_EQ(caption, "View grid");
        QTest::mouseMove(bar, QPoint(x + 10, y + 10));
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(x + 10, y + 10));
    }
    ASSERT_TRUE(e->ViewGrid);
    SendMsg(Msg_SetPlayPos, 13.0);
    QApplication::processEvents();

    QWidget* window = EditorFrameOf(e);
    const QImage shot = window->grab().toImage();
    ASSERT_TRUE(shot.save(PictureFile(QStringLiteral("audio-editor")))) << PictureFile(QStringLiteral("audio-editor")).toStdString();
    // A point of the lanes (Picture4) in the picture.
    const auto lanes = [&](int x, int y) { return shot.pixelColor(e->Picture4()->mapTo(window, QPoint(x, y))); };
    const auto strip = [&](int x, int y) { return shot.pixelColor(e->Picture5()->mapTo(window, QPoint(x, y))); };

    // The clips: border, ground (the selected one white), fades shaded.
    struct ClipCase {
        std::int32_t id;
        int left, top, width;
        QColor atStart, atEnd;  // 3 pixels inside either end, 3 below the top
    };
    const ClipCase clips[] = {
        {a, 2 * 14, 0, 4 * 14, QColor(138, 144, 188), QColor(177, 183, 220)},
        {b, 12 * 14, 0, 4 * 14, QColor(255, 255, 255), QColor(208, 210, 223)},
        {c, 8 * 14, 102, 6 * 14, QColor(177, 183, 220), QColor(177, 183, 220)},
    };
    for (const ClipCase& k : clips) {
        SCOPED_TRACE(k.id);
        WavViewCtrl* v = ViewOf(e, k.id);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->geometry(), QRect(k.left, k.top, k.width, 100));
        EXPECT_EQ(lanes(k.left, k.top + 50), QColor(Qt::black));  // the border
        EXPECT_EQ(lanes(k.left + 3, k.top + 3), k.atStart);
        EXPECT_EQ(lanes(k.left + k.width - 4, k.top + 3), k.atEnd);
        // The waveform crosses the clip's middle.
        int ink = 0;
        for (int x = k.left + 5; x < k.left + k.width - 5; ++x) {
            const QColor px = lanes(x, k.top + (k.id == c ? 25 : 50));
            ink += px != k.atStart && px != k.atEnd && px != QColor(0, 0, 255);
        }
        EXPECT_GT(ink, (k.width - 10) / 2);
    }

    // The play cursor at beat 13: over the open lane and over the selected clip.
    EXPECT_EQ(lanes(13 * 14, 250), QColor(0, 0, 255));
    EXPECT_EQ(lanes(13 * 14, 80), QColor(0, 0, 255));
    // The grid: a bar line at beat 20, a beat line at beat 21, in the empty third lane.
    EXPECT_EQ(lanes(20 * 14, 250), QColor(99, 105, 114));
    EXPECT_EQ(lanes(21 * 14, 250), QColor(192, 192, 195));
    // The take band in the played take's lane between grid lines; the lanes' separators.
    EXPECT_EQ(lanes(20 * 14 + 7, 50), QColor(172, 198, 181));
    EXPECT_EQ(lanes(20 * 14 + 7, 150), QColor(224, 224, 227));
    EXPECT_EQ(lanes(20 * 14 + 7, 100), QColor(124, 146, 175));
    EXPECT_EQ(lanes(20 * 14 + 7, 101), QColor(99, 105, 114));
    for (int t = 0; t < 3; ++t) {
        auto* label = e->findChild<QLabel*>(QStringLiteral("TakeLabel_%1").arg(t));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->text(), QStringLiteral("Take %1").arg(t + 1));
    }
    // The recording area's start marker at beat 1, 4 pixels wide: its right border.
    EXPECT_EQ(lanes(17, 250), QColor(0, 64, 0));

    // The marks: the area's colour on the strip and over the lanes, the point
    // mark's flag, and their names.
    EXPECT_EQ(strip(29 * 14, 3), QColor(160, 224, 255));
    const QColor over = lanes(29 * 14, 250);
    EXPECT_NE(over, QColor(224, 224, 227));
    EXPECT_GT(over.blue(), over.red());
    EXPECT_EQ(lanes(6 * 14, 250), QColor(255, 220, 120));
    std::vector<QString> names;
    for (std::int32_t k = 0; k < e->ElementCount(AudioElement::MarkAreaLabel); ++k)
        if (auto* l = qobject_cast<QLabel*>(e->ElementWidget(AudioElement::MarkAreaLabel, k)); l && l->isVisible())
            names.push_back(l->text());
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Verse"), QStringLiteral("Chorus")}));

    // The rulers: bar numbers from 1 and the chords of the song's bars.
    auto* bar1 = e->findChild<QLabel*>(QStringLiteral("Label2_0"));
    auto* chord2 = e->findChild<QLabel*>(QStringLiteral("Label3_1"));
    auto* chord3 = e->findChild<QLabel*>(QStringLiteral("Label3_2"));
    ASSERT_TRUE(bar1 && chord2 && chord3);
    EXPECT_EQ(bar1->text(), QStringLiteral("1"));
    EXPECT_EQ(chord2->text().toStdString(), NoteNameTable[0][9] + "m");
    EXPECT_EQ(chord3->text(), QStringLiteral("--"));
}

// The same picture on a real X server (Xvfb), this program run again there on
// the X platform.
TEST(AudioEditorPicturesOnXvfb, TheSamePictureOnAnXServer) {
    if (QGuiApplication::platformName() != "offscreen") GTEST_SKIP() << "already on an X server";
    if (const std::string why = WhyNotRerunOnXvfb(); !why.empty()) GTEST_SKIP() << why;
    RerunOnXvfb("Pictures.*", 1);
    const QString file = QStringLiteral(MELVORA_PICTURES_DIR) + "/audio-editor-xcb.png";
    EXPECT_FALSE(QImage(file).isNull()) << file.toStdString();
}

}  // namespace
}  // namespace mvr::test
