// The clean-guitar and drums part boxes as a user finds them: real clicks on
// their buttons, selectors, switch and rows, the shared menus answered with key
// presses, the drum pattern browser and editor they open; pictures of both
// kinds in each look, on an X server too when Xvfb is installed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QHelpEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "../../../musiccreator/McPartBoxSupport.h"
#include "base/AppPaths_Class.h"
#include "base/NoteNames.h"
#include "base/Settings.h"
#include "input/NotesStuff.h"
#include "musiccreator/engine/DrumPatternFile.h"
#include "support/RecordingUi.h"
#include "support/RerunOnXvfb.h"
#include "support/TempDir.h"
#include "ui/input/SharedPopupMenus.h"
#include "ui/musiccreator/drums/frmDrumsPatEd.h"
#include "ui/musiccreator/parts/PartBoxPaint.h"
#include "ui/musiccreator/parts/mcCtrlDrumsV2.h"
#include "ui/musiccreator/parts/mcCtrlGuitarCleanV2.h"
#include "ui/musiccreator/window/MCSharedMenus.h"
#include "ui/musiccreator/window/frmMC_DrumsPatBrowser.h"
#include "support/QtWaits.h"
#include "support/TextFits.h"

namespace mvr::test::mc_clean {
namespace {

using Log = std::vector<std::string>;

// A drums block naming a pattern file (no pattern set): its 40 characters of
// UTF-16LE after the set's -1, blank-filled.
MCCtrlBlock DrumsBlockNaming(const std::u16string& name) {
    MCCtrlBlock b{};
    b[4] = b[5] = 0xFF;
    for (std::size_t i = 0; i < 40; ++i) {
        const char16_t c = i < name.size() ? name[i] : u' ';
        b[6 + 2 * i] = static_cast<std::uint8_t>(c & 0xFF);
        b[7 + 2 * i] = static_cast<std::uint8_t>(c >> 8);
    }
    return b;
}

class McCleanBoxesTest : public ::testing::Test {
protected:
    void SetUp() override {
        UsePatternFolder(dir);
        dir.Write("patterns/Drums/rock beat", DrumPatternBytes(SixRowPattern({0, 1, 3})));
        dir.Write("patterns/Drums/jazz", DrumPatternBytes(SixRowPattern({})));
        InitPartBoxTables();
        host.resize(360, 260);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* editor = qobject_cast<frmDrumsPatEd*>(w)) editor->hide();
        AppPaths().Clear();
    }

    // A box of the kind on the host at (10, 10), its block zero, bound to the log.
    template <class Box>
    Box* Make(int height) {
        auto* box = new Box(&host);
        box->setGeometry(10, 10, 97, height);
        box->show();
        box->ctrlClicked = [this](std::int32_t s) { log.push_back("clicked " + std::to_string(s)); };
        box->ctrlDataChanged = [this, box](const MCCtrlBlock& b, const std::string& caption) {
            EXPECT_EQ(&b, &box->GetDataOffset());
            log.push_back("data '" + caption + "'");
        };
        box->ctrlPlayClicked = [this] { log.push_back("play"); };
        box->SetKey(0, 0);
        box->LoadData(MCCtrlBlock{});
        box->UpdateView();
        return box;
    }

    static void Answer(QMenu* Menu, int Downs, Qt::Key Key) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Menu));
        for (int i = 0; i < Downs; ++i) QTest::keyClick(Menu, Qt::Key_Down);
        QTest::keyClick(Menu, Key);
    }
    static void ClickOpening(QWidget* box, QPoint at, QMenu* menu) {
        QTest::mouseClick(box, Qt::LeftButton, {}, at);
        MVR_WAIT_TRUE(menu->isVisible());
    }
    // Clicks at a point whose action raises one more line.
    void ClickLogging(QWidget* box, QPoint at) {
        const std::size_t before = log.size();
        QTest::mouseClick(box, Qt::LeftButton, {}, at);
        MVR_WAIT_EQ(log.size(), before + 1);
    }
    static void ClickRow(QListWidget* list, int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }

    TempDir dir;
    RecordingUi ui;
    QWidget host;
    Log log;
};

TEST_F(McCleanBoxesTest, CleanGuitarPatternSpeedRepeatAndChordByClicks) {
    auto* box = Make<mcCtrlGuitarCleanV2>(122);
    EXPECT_EQ(log, Log{"data ''"});
    EXPECT_EQ(box->Kind().ChordCaption(), "C");
    EXPECT_EQ(box->Kind().SpeedCaption(), "1/2");
    MCSharedMenus& menus = PartBoxMenus();
    QMenu* patterns = menus.PatternMenu.Menu();

    // A press on the pattern text opens the menu; "1 3 2 4" of the built-in group
    // (the folder has no pattern file).
    log.clear();
    ClickOpening(box, {52, 32}, patterns);
    QMenu* group = patterns->actions().at(0)->menu();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(patterns->actions().at(0)->text(), QStringLiteral("Default"));
    Answer(patterns, 1, Qt::Key_Right);
    Answer(group, 2, Qt::Key_Return);  // the submenu opens on its first entry
    MVR_WAIT_EQ(log.size(), 1u);
    EXPECT_EQ(log, Log{"data 'change event setup'"});
    const MCCtrlBlock& b = box->GetDataOffset();
    EXPECT_EQ((std::vector<int>{b[50], b[51], b[52], b[53], b[54]}), (std::vector<int>{4, 1, 3, 2, 4}));
    EXPECT_EQ(box->Kind().PatternField(), "1 3 2 4 ");

    // "+", Repeat, play.
    ClickLogging(box, {53, 70});
    EXPECT_EQ(log.back(), "data 'change event speed'");
    EXPECT_EQ(b[64], 2);
    EXPECT_EQ(box->Kind().SpeedCaption(), "1/4");
    EXPECT_EQ(static_cast<std::int16_t>(b[62] | (b[63] << 8)), -1002);
    ClickLogging(box, {40, 88});  // the "Repeat" caption
    EXPECT_EQ(log.back(), "data 'change event setup'");
    EXPECT_EQ(b[44], 1);
    ClickLogging(box, {20, 108});
    EXPECT_EQ(log.back(), "play");

    // "G" from the in-key chords: no undo caption, the steps refitted to its voicing.
    log.clear();
    ClickOpening(box, {20, 10}, menus.ChordMenu.Menu());
    EXPECT_EQ(menus.ChordMenu.Item(4)->text(), QStringLiteral("G"));
    Answer(menus.ChordMenu.Menu(), 5, Qt::Key_Return);
    MVR_WAIT_EQ(log.size(), 1u);
    EXPECT_EQ(log, Log{"data ''"});
    EXPECT_EQ((std::vector<int>{b[0], b[4], b[38]}), (std::vector<int>{7, 6, 43}));
    EXPECT_EQ(box->Kind().ChordCaption(), "G");
}

// The marker of a pattern changed to fit the chord: the field's colour once the
// pointer leaves, and its tooltip, below the whole pattern where the field
// shows the pattern cut (in a box half a bar long at the first zoom).
TEST_F(McCleanBoxesTest, CleanGuitarMarkerShowsOnTheFieldOnceThePointerLeaves) {
    auto* box = Make<mcCtrlGuitarCleanV2>(122);
    QMenu* patterns = PartBoxMenus().PatternMenu.Menu();
    log.clear();
    ClickOpening(box, {40, 32}, patterns);
    Answer(patterns, 1, Qt::Key_Right);
    Answer(patterns->actions().at(0)->menu(), 0, Qt::Key_Return);  // "1 2 3 4 5 6" on C: five strings
    MVR_WAIT_EQ(log.size(), 1u);
    EXPECT_EQ(box->Kind().PatternField(), "1 2 3 4 5 ");
    EXPECT_EQ(box->Kind().PatternTooltip(), CleanGuitarBoxLogic::kChangedTip);
    QTest::mouseMove(box, {40, 32});
    MVR_WAIT_EQ(box->grab().toImage().pixelColor(27, 37), QColor(255, 255, 255));
    QTest::mouseMove(&host, {300, 200});
    MVR_WAIT_EQ(box->grab().toImage().pixelColor(27, 37), QColor(255, 224, 192));

    const auto tipOnTheField = [&] {
        const QPoint onField(30, 32);
        QHelpEvent help(QEvent::ToolTip, onField, box->mapToGlobal(onField));
        QApplication::sendEvent(box, &help);
        EXPECT_TRUE(help.isAccepted());
        EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, kQtWaitMs));
        const QString text = QToolTip::text();
        QToolTip::hideText();
        return text.toStdString();
    };
    EXPECT_EQ(tipOnTheField(), CleanGuitarBoxLogic::kChangedTip);
    box->resize(48, box->height());
    EXPECT_EQ(tipOnTheField(), std::string("1 2 3 4 5\n") + CleanGuitarBoxLogic::kChangedTip);
}

TEST_F(McCleanBoxesTest, DrumsPatternFromTheMenuAndItsRows) {
    auto* box = Make<mcCtrlDrumsV2>(146);
    EXPECT_TRUE(log.empty());  // a zero block: no pattern, nothing raised
    EXPECT_EQ(box->Kind().PatternCaption(), "--");
    SharedListMenu& list = PartBoxMenus().ListMenu;

    ClickOpening(box, {15, 10}, list.Menu());
    EXPECT_EQ(list.Item(0)->text(), QStringLiteral("Browse..."));
    EXPECT_TRUE(list.Item(1)->isSeparator());
    EXPECT_EQ(list.Item(2)->text(), QStringLiteral("Jazz"));
    EXPECT_EQ(list.Item(3)->text(), QStringLiteral("Rock Beat"));
    Answer(list.Menu(), 3, Qt::Key_Return);  // the separator is skipped
    MVR_WAIT_EQ(log.size(), 1u);
    EXPECT_EQ(log, Log{"data 'change event pattern'"});
    EXPECT_EQ(box->Kind().PatternCaption(), "Rock Beat");
    EXPECT_EQ(static_cast<std::int16_t>(box->GetDataOffset()[4] | (box->GetDataOffset()[5] << 8)), -1);

    // Row 0 (group 1) toggles; row 1 (group 2, unused) does nothing.
    ClickLogging(box, {20, 46});
    EXPECT_EQ(log.back(), "data 'change event pattern'");
    EXPECT_EQ(box->GetDataOffset()[86], 0xFF);
    QTest::mouseClick(box, Qt::LeftButton, {}, {20, 62});
    QTest::qWait(150);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(box->GetDataOffset()[88], 0);
    ClickLogging(box, {80, 30});  // a click beside the rows is the body's
    EXPECT_EQ(log.back(), "clicked 0");

    // Other items of a list menu used by another box stay ordinary items.
    list.ShowItems({"1", "2"});
    EXPECT_FALSE(list.Item(1)->isSeparator());
}

TEST_F(McCleanBoxesTest, DrumsBrowserClosedWithAndWithoutAChoice) {
    auto* box = Make<mcCtrlDrumsV2>(146);
    SharedListMenu& list = PartBoxMenus().ListMenu;
    ClickOpening(box, {15, 10}, list.Menu());
    Answer(list.Menu(), 1, Qt::Key_Return);  // "Browse..."
    MVR_WAIT_TRUE(box->Browser() != nullptr && box->Browser()->isVisible());
    EXPECT_EQ(box->Browser()->windowModality(), Qt::WindowModal);
    box->Browser()->findChild<QPushButton*>("Command2")->click();  // Cancel
    MVR_WAIT_TRUE(box->Browser() == nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(box->GetDataOffset(), MCCtrlBlock{});
    EXPECT_TRUE(host.isEnabled());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    ClickOpening(box, {15, 10}, list.Menu());
    Answer(list.Menu(), 1, Qt::Key_Return);
    MVR_WAIT_TRUE(box->Browser() != nullptr && box->Browser()->isVisible());
    frmMC_DrumsPatBrowser* browser = box->Browser();
    ClickRow(browser->List1(), 0);
    MVR_WAIT_EQ(browser->List2()->count(), 2);
    ClickRow(browser->List2(), 1);  // "Rock Beat"
    QCheckBox* check = browser->findChild<QCheckBox*>("Check2_2");
    QTest::mouseClick(check, Qt::LeftButton, {}, {8, check->height() / 2});  // on its box
    ASSERT_TRUE(check->isChecked());
    browser->findChild<QPushButton*>("Command1")->click();
    MVR_WAIT_EQ(log.size(), 1u);
    EXPECT_EQ(log, Log{"data 'change event pattern'"});
    const MCCtrlBlock& b = box->GetDataOffset();
    EXPECT_EQ((std::vector<int>{b[86], b[88], b[90], b[92], b[94]}), (std::vector<int>{0, 0, 0xFF, 0, 0}));
    EXPECT_EQ(box->Kind().PatternCaption(), "rock beat");
    EXPECT_TRUE(box->Kind().Rows()[2].Checked);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(McCleanBoxesTest, DrumsEditOpensTheEditorOnThePatternOrANewOne) {
    auto* box = Make<mcCtrlDrumsV2>(146);
    auto editor = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<frmDrumsPatEd*>(w); e && e->isVisible()) return e;
        return static_cast<frmDrumsPatEd*>(nullptr);
    };
    QTest::mouseClick(box, Qt::LeftButton, {}, {50, 130});
    MVR_WAIT_TRUE(editor() != nullptr);
    EXPECT_EQ(editor()->findChild<QComboBox*>("Combo1")->currentText(), QStringLiteral("New pattern"));
    editor()->hide();

    box->LoadData(DrumsBlockNaming(u"rock beat"));
    box->UpdateView();
    QTest::mouseClick(box, Qt::LeftButton, {}, {50, 130});
    MVR_WAIT_TRUE(editor() != nullptr);
    EXPECT_EQ(editor()->findChild<QComboBox*>("Combo1")->currentText(), QStringLiteral("rock beat"));
    EXPECT_TRUE(ui.messages.empty());  // loaded: no "Invalid file"
}

// --- Pictures --------------------------------------------------------------------------

QString PicturePath(const QString& name) {
    const QString dir = QStringLiteral(MELVORA_WINDOW_PICTURES_DIR);
    QDir().mkpath(dir);
    return dir + "/" + name + "-" + QGuiApplication::platformName() + ".png";
}

// The pattern field shows the patterns, the longest of nine strings too, and
// the finger-pick patterns' names inside it, legible: a text wider than the
// field at the font that stands in for the design's is drawn smaller, and one
// wider still ends in "…"; each pixel of it lies inside the field.
TEST_F(McCleanBoxesTest, CleanGuitarPatternsShowWholeInTheField) {
    auto* box = Make<mcCtrlGuitarCleanV2>(122);
    const auto shownWith = [&](const std::string& pattern) {
        box->Kind().ChoosePattern(0, pattern, CleanGuitarBoxLogic::kFingerPickGroup, 1);
        box->update();
        return box->grab().toImage();
    };
    const QImage without = shownWith("");
    const QRect field(25, 25, 56, 15);  // right of the divider at x 24
    for (const char* pattern : {"1 2 3 4", "1 2 3 4 5 6 5 4 ", "6 5 4 3 2 1 2 3 4 ", "Travis"}) {
        SCOPED_TRACE(pattern);
        EXPECT_TRUE(InkInside(shownWith(pattern), without, field.adjusted(1, 0, -1, 0), -1, 6));
    }
    EXPECT_TRUE(InkInside(shownWith("--"), without, field.adjusted(1, 0, -1, 0), -1));
    EXPECT_TRUE(shownWith("1 2 3 4 5 6 5 4 ").save(PicturePath("mc-part-guitarclean-pattern")));
}

// The optional groups' titles of a drums box a bar long, at the arranger's
// first zoom (175 %: 96 pixels) and at 250 % (137), and of a narrower box: each
// title shows between its check box and the border, a pixel clear of it, with
// its blanks ("Crash on one" was drawn "Crashonone"), smaller where it needs
// but legible; a title that does not fit so ends in "…" (the box showing it
// as a box wide enough shows that text) and shows whole in its row's tooltip.
TEST_F(McCleanBoxesTest, DrumsGroupTitlesShowTheirBlanksOrEndInAnEllipsisWithATooltip) {
    const std::array<std::string, kDrumOptionalGroups> titles = {"Crash on one", "Crash accents", "Ghost notes",
                                                                  "Hand claps", "Tambourine"};
    // A box Width wide showing a pattern of the five groups titled Titles.
    const auto showing = [&](PartBoxWidget* Box, int Width, const std::array<std::string, kDrumOptionalGroups>& Titles) {
        DrumPattern pattern = SixRowPattern({1, 2, 3, 4, 5});
        pattern.OptionalTitles = Titles;
        dir.Write("patterns/Drums/titled", DrumPatternBytes(pattern));
        Box->resize(Width, 146);
        Box->LoadData(DrumsBlockNaming(u"titled"));
        Box->UpdateView();
        return Box->grab().toImage();
    };
    auto* box = Make<mcCtrlDrumsV2>(146);
    auto* alike = Make<mcCtrlDrumsV2>(146);
    alike->move(10, 160);
    struct Case {
        int Width;
        bool Cut;  // the titles with blanks end in "…"
    };
    for (const Case& c : {Case{96, false}, Case{137, false}, Case{64, true}}) {
        SCOPED_TRACE("a box " + std::to_string(c.Width) + " pixels wide");
        const QImage without = showing(box, c.Width, {"", "", "", "", ""});
        const QImage shown = showing(box, c.Width, titles);
        if (c.Width == 96) {
            EXPECT_TRUE(shown.save(PicturePath("mc-part-drums-titles")));
        }
        // Each row's title area: from x 36 to a pixel short of the border.
        const QRect area(36, 0, c.Width - 37, 14);
        const int room = area.width() - 2;
        // The titles shown cut, as they show: the rest whole.
        std::array<std::string, kDrumOptionalGroups> cut = titles;
        std::vector<int> cutRows;
        for (int row = 0; row < kDrumOptionalGroups; ++row) {
            const QString title = QString::fromStdString(titles[static_cast<std::size_t>(row)]);
            SCOPED_TRACE(title.toStdString());
            const QRect band(0, 40 + 16 * row, c.Width, 14);
            const QPoint onTitle(40, band.center().y());
            QHelpEvent help(QEvent::ToolTip, onTitle, box->mapToGlobal(onTitle));
            QApplication::sendEvent(box, &help);
            const bool tip = help.isAccepted();
            if (tip) {
                MVR_WAIT_TRUE(QToolTip::isVisible());
                EXPECT_EQ(QToolTip::text(), title);
                QToolTip::hideText();
            }
            if (title.contains(QLatin1Char(' '))) {
                EXPECT_EQ(tip, c.Cut);
            }
            if (tip) {
                cut[static_cast<std::size_t>(row)] =
                    partpaint::Metrics(partpaint::BoxFont::Caption).elidedText(title, Qt::ElideRight, room).toStdString();
                cutRows.push_back(row);
                continue;
            }
            // Right of the check box (x 16 to 30), a pixel clear of the border.
            EXPECT_TRUE(InkInside(shown.copy(band), without.copy(band), QRect(32, 0, c.Width - 34, 14), -1, 6));
            EXPECT_TRUE(InkShowsBlanks(shown.copy(band), without.copy(band), area, title));
        }
        if (cutRows.empty()) continue;
        // The cut titles end in "…": as a box wide enough for them shows them.
        const QImage whole = showing(alike, 340, cut);
        const QImage again = showing(box, c.Width, titles);
        for (const int row : cutRows)
            EXPECT_TRUE(PaintedAlike(again, whole, area.translated(0, 40 + 16 * row))) << cut[static_cast<std::size_t>(row)];
    }
}

// The drums box's buttons show their captions whole: "Edit..." inside its
// outline, a pixel clear of it, with its last dot ("Edit.." was drawn); a
// pattern name wider than the box leaves its button ends in "…" inside the
// box, the button's face as far in from the right edge as from the left (7
// pixels), and shows whole in the button's tooltip; a name that fits shows
// whole, with no tooltip.
TEST_F(McCleanBoxesTest, DrumsButtonsShowTheirCaptionsWhole) {
    dir.Write("patterns/Drums/test - kick and snare", DrumPatternBytes(SixRowPattern({})));
    // A box showing the pattern named Name (as the block names it).
    const auto showing = [&](PartBoxWidget* Box, const QString& Name) {
        Box->LoadData(DrumsBlockNaming(Name.toStdU16String()));
        Box->UpdateView();
        return Box->grab().toImage();
    };
    auto* box = Make<mcCtrlDrumsV2>(146);
    auto* alike = Make<mcCtrlDrumsV2>(146);
    alike->move(10, 160);
    alike->resize(340, 146);
    const QFontMetrics metrics(partpaint::Font(partpaint::BoxFont::Caption));
    struct Case {
        const char* Name;
        int Width;
        bool Cut;
    };
    for (const Case& c : {Case{"Test - Kick And Snare", 90, true}, Case{"Test - Kick And Snare", 97, true},
                          Case{"Test - Kick And Snare", 200, false}, Case{"Rock Beat", 90, false}}) {
        SCOPED_TRACE(std::string(c.Name) + " in " + std::to_string(c.Width));
        const QString name = QString::fromLatin1(c.Name);
        box->resize(c.Width, 146);
        const QImage shown = showing(box, name);
        // The caption starts at x 10; the face ends 8 pixels short of the right edge.
        const int room = c.Width - 21;
        ASSERT_EQ(metrics.horizontalAdvance(name) > room, c.Cut);
        const QString caption = c.Cut ? metrics.elidedText(name, Qt::ElideRight, room) : name;
        ASSERT_TRUE(!c.Cut || caption.endsWith(QChar(0x2026))) << caption.toStdString();
        // The button as a box wide enough for it shows that caption whole.
        if (c.Cut) dir.Write(("patterns/Drums/" + caption).toStdString(), DrumPatternBytes(SixRowPattern({})));
        const QImage whole = showing(alike, caption);
        const int wholeWidth = metrics.horizontalAdvance(caption) + 5;
        EXPECT_TRUE(PaintedAlike(shown, whole, QRect(0, 0, 8 + wholeWidth, 22)));
        // After it no more of the caption, and the body from 7 pixels short of the edge.
        const QColor face = shown.pixelColor(8, 10), body = shown.pixelColor(c.Width - 4, 30);
        const QRect after(8 + wholeWidth, 6, c.Width - 3 - (8 + wholeWidth), 13);
        int inked = 0;
        for (int x = after.left(); x <= after.right(); ++x)
            for (int y = after.top(); y <= after.bottom(); ++y) {
                const QColor at = shown.pixelColor(x, y);
                if (at != face && at != body && at != QColor(128, 128, 128)) ++inked;
            }
        EXPECT_EQ(inked, 0) << "pixels of text after the caption";
        EXPECT_TRUE(PaintedWhole(shown, QRect(c.Width - 7, 6, 5, 13), body));
        // The whole name in the tooltip only where it is cut (no tooltip: the
        // box ignores the pointer's rest).
        QHelpEvent help(QEvent::ToolTip, QPoint(12, 12), box->mapToGlobal(QPoint(12, 12)));
        QApplication::sendEvent(box, &help);
        EXPECT_EQ(help.isAccepted(), c.Cut);
        if (c.Cut && help.isAccepted()) {
            MVR_WAIT_TRUE(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text(), name);
        }
        QToolTip::hideText();
    }
    // "Edit...": its ink as wide as the text at the box's font, inside the
    // face (from x 37 to its right outline, y 124 to 140), a pixel clear of
    // the outline.
    const QImage shown = box->grab().toImage();
    const QColor body = shown.pixelColor(box->width() - 4, 132);
    int faceRight = box->width() - 4;
    while (faceRight > 37 && shown.pixelColor(faceRight, 132) == body) --faceRight;
    QImage noEdit = shown;
    QPainter(&noEdit).fillRect(QRect(38, 126, faceRight - 38, 13), shown.pixelColor(38, 126));
    EXPECT_TRUE(InkInside(shown, noEdit, QRect(39, 126, faceRight - 40, 13), -1, 6));
    int inkLeft = faceRight, inkRight = 0;
    for (int x = 38; x < faceRight; ++x)
        for (int y = 126; y < 139; ++y)
            if (shown.pixel(x, y) != noEdit.pixel(x, y)) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
    EXPECT_GE(inkRight - inkLeft + 1, metrics.tightBoundingRect(QStringLiteral("Edit...")).width() - 1)
        << "ink from x " << inkLeft << " to " << inkRight;
}

TEST_F(McCleanBoxesTest, PicturesOfBothKindsInEachLook) {
    struct Shot {
        const char* kind;
        PartBoxWidget* box;
        QPoint button;
        QMenu* menu;
    };
    MCSharedMenus& menus = PartBoxMenus();
    std::vector<Shot> shots = {{"guitarclean", Make<mcCtrlGuitarCleanV2>(122), {20, 10}, menus.ChordMenu.Menu()},
                               {"drums", Make<mcCtrlDrumsV2>(146), {15, 10}, menus.ListMenu.Menu()}};
    shots[0].box->move(10, 10);
    shots[1].box->move(120, 10);
    MCCtrlBlock clean = shots[0].box->GetDataOffset();
    clean[0] = 9;
    clean[1] = 1;
    clean[3] = 255;
    shots[0].box->LoadData(clean);
    MCCtrlBlock drums{};
    drums[4] = drums[5] = 0xFF;
    const std::string name = "rock beat";
    for (std::size_t i = 0; i < 40; ++i) drums[6 + 2 * i] = static_cast<std::uint8_t>(i < name.size() ? name[i] : ' ');
    drums[86] = drums[87] = 0xFF;
    shots[1].box->LoadData(drums);
    for (Shot& s : shots) s.box->UpdateView();
    for (Shot& s : shots) {
        const QString k = QString::fromLatin1(s.kind);
        auto save = [&](const char* look) {
            const QString path = PicturePath("mc-part-" + k + "-" + look);
            ASSERT_TRUE(s.box->grab().save(path)) << path.toStdString();
        };
        save("normal");
        s.box->ctrlSelect();
        save("selected");
        s.box->ctrlUnSelect();
        s.box->IsTemplate(true);
        save("template");
        s.box->IsTemplate(false);
        QTest::mouseMove(s.box, s.button);
        MVR_WAIT_TRUE(s.box->Logic().HoverItem() != -1);
        save("hovered");
        QTest::mousePress(s.box, Qt::LeftButton, {}, s.button);
        save("pressed");
        QTest::mouseMove(s.box, {300, 300});
        QTest::mouseRelease(s.box, Qt::LeftButton, {}, {300, 300});
        MVR_WAIT_TRUE(s.menu->isVisible());
        QTest::keyClick(s.menu, Qt::Key_Escape);
        MVR_WAIT_TRUE(!s.menu->isVisible());
        s.box->special_CCEventPropertiesMode = true;
        s.box->special_CCEvent_BackColor = 0xDFD2D0;
        s.box->UpdateView();
        save("properties");
        s.box->special_CCEventPropertiesMode = false;
        s.box->UpdateView();
    }
}

TEST(McCleanBoxesPicturesOnXvfb, TheSamePicturesOnAnXServer) {
    if (QGuiApplication::platformName() != "offscreen") GTEST_SKIP() << "already on an X server";
    if (const std::string why = WhyNotRerunOnXvfb(); !why.empty()) GTEST_SKIP() << why;
    RerunOnXvfb("McCleanBoxesTest.Pictures*", 1);
    for (const char* kind : {"guitarclean", "drums"})
        for (const char* look : {"normal", "selected", "template", "hovered", "pressed", "properties"}) {
            const QString file = QStringLiteral(MELVORA_WINDOW_PICTURES_DIR) + "/mc-part-" + kind + "-" + look +
                                 "-xcb.png";
            EXPECT_FALSE(QImage(file).isNull()) << file.toStdString();
        }
}

}  // namespace
}  // namespace mvr::test::mc_clean
