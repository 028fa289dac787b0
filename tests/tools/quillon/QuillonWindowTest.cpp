// Quillon's window, offscreen, driven with real clicks and keys.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <thread>

#include "support/RecordingUi.h"
#include "support/TempDir.h"
#include "support/WindowControls.h"
#include "tools/quillon/QuillonTestSupport.h"
#include "tools/quillon/windows/Form1.h"

namespace mvr::test {
namespace {

// Drives Form1 with clicks and keys and checks its layout, its messages and the font it writes.
// The build tests write a Package, set Build().MakeDecoder to yield a FakeDecoder before the
// click, fill the path boxes through TypeInto and press Command1. RecordingUi then holds the
// messages, and a finished font must be part1, the decoder's bytes and part2 in a row. TypeInto
// selects and deletes the old text first, because the boxes start with default paths.
void TypeInto(QLineEdit* box, const std::string& text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, QString::fromStdString(text));
}

TEST(QuillonWindow, StartsWithTheDefaultsInTheirPlaces) {
    quillon::Form1 w;
    w.show();
    EXPECT_EQ(w.windowTitle(), "Quillon");
    EXPECT_EQ(w.size(), QSize(285, 105));
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    struct Place {
        const char* name;
        QString text;
        QRect rect;  // an empty size: sized to its text
    };
    const Place places[] = {
        {"Label1_0", "Input:", {4, 12, 0, 0}},
        {"Text1", "output\\info.dat", {48, 8, 165, 21}},
        {"Label1_1", "Output:", {4, 40, 0, 0}},
        {"Text2", "test.sf2", {48, 36, 165, 21}},
        {"Check1", "Use zero list", {48, 64, 165, 17}},
        {"Command1", "Build", {224, 8, 57, 25}},
        {"Label_ExtSampleData", "Extracting sample data:", {4, 88, 0, 0}},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        QWidget* c = Child<QWidget>(&w, p.name);
        ASSERT_NE(c, nullptr);
        // Each cast fits its own kind of widget, and QAbstractButton covers both the check box and
        // the push button. Any other kind would leave the text empty and fail the comparison.
        QString text;
        if (auto* l = qobject_cast<QLabel*>(c)) text = l->text();
        if (auto* e = qobject_cast<QLineEdit*>(c)) text = e->text();
        if (auto* b = qobject_cast<QAbstractButton*>(c)) text = b->text();
        EXPECT_EQ(text, p.text);
        EXPECT_EQ(c->pos(), p.rect.topLeft());
        // A width of 0 marks a label, whose size depends on the text font in use and is therefore
        // compared with its own size hint.
        if (p.rect.width() > 0) EXPECT_EQ(c->size(), p.rect.size());
        else EXPECT_EQ(c->size(), c->sizeHint());
    }
    EXPECT_TRUE(Child<QCheckBox>(&w, "Check1")->isChecked());
    // Means something only after show(), since the children of a hidden window are not visible
    // either.
    EXPECT_FALSE(Child<QLabel>(&w, "Label_ExtSampleData")->isVisible());
}

TEST(QuillonWindow, BuildWithAGoodPackageSaysDone) {
    TempDir dir;
    RecordingUi ui;
    Package pkg;
    pkg.WriteTo(dir);
    quillon::Form1 w;
    w.show();
    auto record = std::make_shared<FakeDecoder::Record>();
    w.Build().MakeDecoder = [&] { return std::make_unique<FakeDecoder>(Pattern(1000), record); };
    TypeInto(Child<QLineEdit>(&w, "Text1"), dir / "pkg\\info.dat");
    TypeInto(Child<QLineEdit>(&w, "Text2"), dir / "built.sf2");
    Click(&w, "Command1");
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Done !"});
    EXPECT_EQ(ui.messages.at(0).icon, ui::Icon::None);
    EXPECT_TRUE(dir.Read("built.sf2") == pkg.Part1() + Pattern(1000) + pkg.Part2());
}

// The window's build follows the same rules as a job's: a samples file of the
// wrong length is refused with its reason and the former font stays; a font
// named in a folder not made yet gets its folder. Paths typed with "\" are
// named with "/".
TEST(QuillonWindow, RefusesASamplesFileOfTheWrongLengthAndMakesTheOutputsFolder) {
    TempDir dir;
    RecordingUi ui;
    Package pkg;
    pkg.WriteTo(dir);
    dir.Write("fonts/built.sf2", "the former font");
    quillon::Form1 w;
    w.show();
    auto record = std::make_shared<FakeDecoder::Record>();
    std::string decoded = Pattern(998);
    // decoded is captured by reference and copied into a new decoder for each build, so assigning
    // to it below changes what the next click reads: 998 bytes are two short, 1002 two too many.
    w.Build().MakeDecoder = [&] { return std::make_unique<FakeDecoder>(decoded, record); };
    auto* text1 = Child<QLineEdit>(&w, "Text1");
    auto* text2 = Child<QLineEdit>(&w, "Text2");
    TypeInto(text1, dir.Path() + "\\pkg\\info.dat");
    TypeInto(text2, dir.Path() + "\\fonts\\built.sf2");
    Click(&w, "Command1");
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Invalid samples file " + (dir / "pkg/samples.wav") +
                                                   ": it gives 998 bytes of sample data, but the package needs 1000"});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Error);
    EXPECT_EQ(dir.Read("fonts/built.sf2"), "the former font");
    // A refusal must leave the boxes usable, as the same window builds again below.
    EXPECT_TRUE(text1->isEnabled());
    EXPECT_TRUE(text2->isEnabled());

    decoded = Pattern(1002);
    ui.messages.clear();
    Click(&w, "Command1");
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Invalid samples file " + (dir / "pkg/samples.wav") +
                                                   ": it gives 1002 bytes of sample data, but the package needs 1000"});
    EXPECT_EQ(dir.Read("fonts/built.sf2"), "the former font");

    decoded = Pattern(1000);
    ui.messages.clear();
    // Neither new nor new/fonts exists yet. The info path typed earlier still stands in the other
    // box.
    TypeInto(text2, dir.Path() + "\\new\\fonts\\built.sf2");
    Click(&w, "Command1");
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Done !"});
    EXPECT_TRUE(dir.Read("new/fonts/built.sf2") == pkg.Part1() + Pattern(1000) + pkg.Part2());
}

TEST(QuillonWindow, ASecondClickDuringABuildStartsNothing) {
    TempDir dir;
    RecordingUi ui;
    Package pkg;
    // Large enough to need more than one read, since the second click is made from within the
    // second.
    pkg.size = "2500000";
    pkg.zerolist = "0;10";
    pkg.WriteTo(dir);
    quillon::Form1 w;
    w.show();
    auto* text1 = Child<QLineEdit>(&w, "Text1");
    auto* text2 = Child<QLineEdit>(&w, "Text2");
    auto* label = Child<QLabel>(&w, "Label_ExtSampleData");
    TypeInto(text1, dir / "pkg/info.dat");
    TypeInto(text2, dir / "built.sf2");
    // The box starts checked, so this click clears it. Pattern holds no zero byte (its values run
    // from 1 to 251), so any zeros put in by the list would show in the comparison at the end.
    Click(&w, "Check1");  // the zero list is ignored

    // Shared with the decoder, so the counts can still be read once the build has let go of it.
    auto record = std::make_shared<FakeDecoder::Record>();
    // The start values all differ from the expected ones, so the test also fails if the second
    // read never comes.
    struct Seen {
        QString label;
        bool labelVisible = false;
        bool pathsEnabled = true;
        int openedAfterClick = 0;
    } seen;
    w.Build().MakeDecoder = [&] {
        auto d = std::make_unique<FakeDecoder>(Pattern(2500000), record);
        d->onRead = [&](int n) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a slow decoder
            // The callback runs before the read hands over its bytes, so at read 2 the label shows
            // the progress of read 1 alone.
            if (n != 2) return;
            seen.label = label->text();
            seen.labelVisible = label->isVisible();
            // Joined with "or", so false means that both boxes are disabled.
            seen.pathsEnabled = text1->isEnabled() || text2->isEnabled();
            Click(&w, "Command1");
            seen.openedAfterClick = record->opened;
        };
        return d;
    };
    Click(&w, "Command1");
    EXPECT_EQ(seen.label, "Extracting sample data: 1040000");  // the blocks of the first read
    EXPECT_TRUE(seen.labelVisible);
    EXPECT_FALSE(seen.pathsEnabled);
    EXPECT_EQ(seen.openedAfterClick, 1);
    // Still 1 after the build: the second click was not held back and run later either.
    EXPECT_EQ(record->opened, 1);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Done !"});
    // Afterwards: the paths enabled again, the label keeps its last text.
    EXPECT_TRUE(text1->isEnabled());
    EXPECT_TRUE(text2->isEnabled());
    EXPECT_TRUE(label->isVisible());
    // The last text is not the exact byte count: it ends above the 2500000 bytes the decoder
    // yields.
    EXPECT_EQ(label->text(), "Extracting sample data: 2510000");
    EXPECT_TRUE(dir.Read("built.sf2") == pkg.Part1() + Pattern(2500000) + pkg.Part2());
}

}  // namespace
}  // namespace mvr::test
