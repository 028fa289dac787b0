// The piano, bass and distorted-guitar part boxes as a user finds them: real
// clicks on their buttons and selectors, the shared menus answered with key
// presses, presses and drags on the body, the hover that ends when the pointer
// leaves, and the looks (selected, template, properties mode); the values of
// the selector fields (the clean guitar's pattern field too) at the arranger's
// zooms. Pictures of each kind in each look are written for a person to look
// at, on an X server too when Xvfb is installed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/AppPaths_Class.h"
#include "base/NoteNames.h"
#include "base/Settings.h"
#include "input/NotesStuff.h"
#include "support/RecordingUi.h"
#include "support/RerunOnXvfb.h"
#include "support/TempDir.h"
#include "support/TextFits.h"
#include "ui/input/SharedPopupMenus.h"
#include "ui/musiccreator/parts/PartBoxPaint.h"
#include "ui/musiccreator/parts/mcCtrlBassV2.h"
#include "ui/musiccreator/parts/mcCtrlGuitarCleanV2.h"
#include "ui/musiccreator/parts/mcCtrlGuitarDistV2.h"
#include "ui/musiccreator/parts/mcCtrlPianoV2.h"
#include "ui/musiccreator/window/MCSharedMenus.h"
#include "support/QtWaits.h"

namespace mvr::test::mc_frame {
namespace {

using Log = std::vector<std::string>;

class McPartBoxesTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppPaths().Clear();
        AppPaths().LoadPaths(dir.Write("paths.cfg", "patterns=" + (dir / "patterns") + "\n"), true);
        InitNoteNames();
        InitChordTypes();
        Global_Notation = 0;
        host.resize(360, 260);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    void TearDown() override { AppPaths().Clear(); }

    // A box of the kind on the host, at (10, 10), bound to the log.
    template <class Box>
    Box* Make(int height) {
        auto* box = new Box(&host);
        box->setGeometry(10, 10, 97, height);
        box->show();
        box->ctrlClicked = [this](std::int32_t s) { log.push_back("clicked " + std::to_string(s)); };
        box->ctrlMoveStart = [this](std::int32_t, std::int32_t) { log.push_back("start"); };
        box->ctrlMoveUpdate = [this](std::int32_t m, std::int32_t x) {
            log.push_back("update " + std::to_string(m) + " " + std::to_string(x));
        };
        box->ctrlMoveEnd = [this](std::int32_t m, std::int32_t x) {
            log.push_back("end " + std::to_string(m) + " " + std::to_string(x));
        };
        box->ctrlMoveCancel = [this] { log.push_back("cancel"); };
        box->ctrlRightClicked = [this] { log.push_back("right"); };
        box->ctrlDataChanged = [this, box](const MCCtrlBlock& b, const std::string& caption) {
            EXPECT_EQ(&b, &box->GetDataOffset());
            log.push_back("data '" + caption + "'");
        };
        box->ctrlPlayClicked = [this] { log.push_back("play"); };
        return box;
    }

    // Clicks at a box point and waits for the menu the item's action opens
    // (50 ms later), then moves down Downs entries and presses Key.
    static void Answer(QMenu* Menu, int Downs, Qt::Key Key) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Menu));
        for (int i = 0; i < Downs; ++i) QTest::keyClick(Menu, Qt::Key_Down);
        QTest::keyClick(Menu, Key);
    }
    static void ClickOpening(QWidget* box, QPoint at, QMenu* menu) {
        QTest::mouseClick(box, Qt::LeftButton, {}, at);
        MVR_WAIT_TRUE(menu->isVisible());
    }
    // Waits until the log has Count lines.
    void WaitLog(std::size_t Count) {
        MVR_WAIT_EQ(log.size(), Count);
    }

    TempDir dir;
    RecordingUi ui;
    QWidget host;
    Log log;
};

TEST_F(McPartBoxesTest, PianoChordAndOctaveByClicks) {
    auto* box = Make<mcCtrlPianoV2>(102);
    box->SetKey(0, 0);
    box->LoadData(MCCtrlBlock{});
    box->UpdateView();
    EXPECT_EQ(log, Log{"data ''"});
    EXPECT_EQ(box->Kind().ChordCaption(), "C");
    MCSharedMenus& menus = PartBoxMenus();
    QMenu* chords = menus.ChordMenu.Menu();
    QMenu* list = menus.ListMenu.Menu();

    // "Dm" from the in-key chords: a chord choice carries no undo caption.
    log.clear();
    ClickOpening(box, {20, 10}, chords);
    EXPECT_EQ(menus.ChordMenu.Item(1)->text(), QStringLiteral("Dm"));
    Answer(chords, 2, Qt::Key_Return);
    WaitLog(1);
    EXPECT_EQ(log, Log{"data ''"});
    EXPECT_EQ(box->GetDataOffset()[0], 2);
    EXPECT_EQ(box->GetDataOffset()[1], 1);
    EXPECT_EQ(box->Kind().ChordCaption(), "Dm");

    // "Seventh" -> "G", then octave "5".
    log.clear();
    ClickOpening(box, {20, 10}, chords);
    Answer(chords, 11, Qt::Key_Right);
    Answer(menus.ChordMenu.TypeMenu(3), 7, Qt::Key_Return);
    WaitLog(1);
    ClickOpening(box, {40, 55}, list);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(menus.ListMenu.Item(i)->isVisible());
    EXPECT_EQ(menus.ListMenu.Item(5)->text(), QStringLiteral("6"));
    Answer(list, 5, Qt::Key_Return);
    WaitLog(2);
    EXPECT_EQ(log, (Log{"data ''", "data 'change event octave'"}));
    const MCCtrlBlock& b = box->GetDataOffset();
    EXPECT_EQ((std::vector<int>{b[4], b[25], b[38], b[39], b[40], b[41]}), (std::vector<int>{4, 5, 79, 83, 86, 89}));
    EXPECT_EQ(box->Kind().OctaveField(), "5");

    // Escape changes nothing and raises nothing.
    log.clear();
    const MCCtrlBlock before = box->GetDataOffset();
    ClickOpening(box, {40, 55}, list);
    Answer(list, 0, Qt::Key_Escape);
    MVR_WAIT_TRUE(!list->isVisible());
    QTest::qWait(20);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(box->GetDataOffset(), before);

    // The play button.
    QTest::mouseClick(box, Qt::LeftButton, {}, {15, 80});
    WaitLog(1);
    EXPECT_EQ(log, Log{"play"});
}

TEST_F(McPartBoxesTest, BodyPressesDragsAndClicks) {
    auto* box = Make<mcCtrlPianoV2>(102);
    box->LoadData(MCCtrlBlock{});
    box->UpdateView();
    log.clear();
    QTest::mouseClick(box, Qt::LeftButton, Qt::ShiftModifier, {70, 30});
    EXPECT_EQ(log, (Log{"start", "end 0 0", "clicked 1"}));

    // A drag: the sixth move updates; a release far outside still ends it, without a click.
    log.clear();
    QTest::mousePress(box, Qt::LeftButton, {}, {70, 30});
    for (int i = 1; i <= 6; ++i) QTest::mouseMove(box, {70 + i, 30});
    QTest::mouseRelease(box, Qt::LeftButton, {}, {300, 200});
    EXPECT_EQ(log, (Log{"cancel", "start", "update 0 6", "end 0 230"}));

    // A right click on the body.
    log.clear();
    QTest::mouseClick(box, Qt::RightButton, {}, {70, 30});
    EXPECT_EQ(log, (Log{"cancel", "right"}));

    // The same through the members a host forwards its canvas events to.
    log.clear();
    box->UserControl_MouseDown(1, 2, 70, 30);
    box->UserControl_MouseUp(1, 2, 70, 30);
    box->UserControl_Click();
    EXPECT_EQ(log, (Log{"cancel", "start", "end 0 0", "clicked 2"}));

    // A button pressed, left and released elsewhere runs its action only.
    log.clear();
    QTest::mousePress(box, Qt::LeftButton, {}, {15, 80});
    QTest::mouseMove(box, {70, 30});
    QTest::mouseRelease(box, Qt::LeftButton, {}, {70, 30});
    WaitLog(1);
    EXPECT_EQ(log, Log{"play"});
}

TEST_F(McPartBoxesTest, HoverEndsWhenThePointerLeaves) {
    auto* box = Make<mcCtrlPianoV2>(102);
    box->LoadData(MCCtrlBlock{});
    box->UpdateView();
    QTest::mouseMove(box, {20, 10});
    MVR_WAIT_EQ(box->Logic().HoverItem(), PianoBoxLogic::kChordButton);
    const QImage hovered = box->grab().toImage();
    EXPECT_EQ(hovered.pixelColor(6, 12), QColor(0, 0, 255)) << "the hover frame";
    QTest::mouseMove(&host, {300, 200});
    MVR_WAIT_EQ(box->Logic().HoverItem(), -1);
    EXPECT_NE(box->grab().toImage().pixelColor(6, 12), QColor(0, 0, 255));
    // The resize zone shows the sizing pointer.
    QTest::mouseMove(box, {94, 50});
    MVR_WAIT_EQ(box->cursor().shape(), Qt::SizeHorCursor);
}

TEST_F(McPartBoxesTest, BassNoteAndPatternMenus) {
    for (const char* f : {"a.pre", "b.pre", "c.pre", "d.pre", "lead in.pre"}) dir.Write(std::string("patterns/bass/") + f, "");
    dir.Write("patterns/bass/walk.txt", "");
    dir.Write("patterns/bass/Root Fifth.txt", "");
    auto* box = Make<mcCtrlBassV2>(120);
    box->SetKey(9, 1);
    box->LoadData(MCCtrlBlock{});
    box->UpdateView();
    EXPECT_EQ(box->GetDataOffset()[170], 0) << "A minor's relative major C";
    MCSharedMenus& menus = PartBoxMenus();
    log.clear();

    // The note menu in A minor: "C" is its third entry.
    ClickOpening(box, {20, 10}, menus.NoteMenu.Menu());
    EXPECT_EQ(menus.NoteMenu.Item(0)->text(), QStringLiteral("A"));
    EXPECT_EQ(menus.NoteMenu.Item(6)->text(), QStringLiteral("G"));
    Answer(menus.NoteMenu.Menu(), 3, Qt::Key_Return);
    WaitLog(1);
    EXPECT_EQ(box->GetDataOffset()[0], 0);
    EXPECT_EQ(box->Kind().RootCaption(), "C");

    // Pre: five files; then Fill: two, the items after them hidden.
    QMenu* list = menus.ListMenu.Menu();
    ClickOpening(box, {50, 45}, list);
    EXPECT_EQ(menus.ListMenu.Item(5)->text(), QStringLiteral("Lead In"));
    Answer(list, 0, Qt::Key_Escape);
    MVR_WAIT_TRUE(!list->isVisible());
    ClickOpening(box, {50, 83}, list);
    EXPECT_EQ(menus.ListMenu.Item(2)->text(), QStringLiteral("Walk"));
    for (int i = 3; i <= 5; ++i) EXPECT_FALSE(menus.ListMenu.Item(i)->isVisible()) << i;
    Answer(list, 2, Qt::Key_Return);
    WaitLog(2);
    EXPECT_EQ(log, (Log{"data ''", "data 'change event fill'"}));
    EXPECT_EQ(box->Kind().FillField(), "Root Fifth");

    // Selection whitens the body; a press on "Fill:" drags the body.
    box->ctrlSelect();
    EXPECT_EQ(box->grab().toImage().pixelColor(80, 110), QColor(255, 255, 255));
    box->ctrlUnSelect();
    EXPECT_EQ(box->grab().toImage().pixelColor(80, 110), QColor(220, 235, 248));
    log.clear();
    QTest::mouseClick(box, Qt::LeftButton, {}, {10, 63});
    EXPECT_EQ(log, (Log{"start", "end 0 0", "clicked 0"}));
}

TEST_F(McPartBoxesTest, GuitarDistRiffThenOctaveMenu) {
    for (const char* f : {"one.txt", "two.txt", "three.txt", "four.txt", "five.txt"})
        dir.Write(std::string("patterns/GuitarDist/") + f, "");
    auto* box = Make<mcCtrlGuitarDistV2>(120);
    box->LoadData(MCCtrlBlock{});
    box->UpdateView();
    EXPECT_EQ(box->Kind().RiffField(), "1");
    MCSharedMenus& menus = PartBoxMenus();
    QMenu* list = menus.ListMenu.Menu();
    log.clear();
    ClickOpening(box, {50, 48}, list);
    EXPECT_EQ(menus.ListMenu.Item(5)->text(), QStringLiteral("Two"));
    Answer(list, 2, Qt::Key_Return);  // "Five"
    WaitLog(1);
    EXPECT_EQ(box->Kind().RiffField(), "Five");
    ClickOpening(box, {50, 84}, list);
    EXPECT_EQ(menus.ListMenu.Item(0)->text(), QStringLiteral("1"));
    EXPECT_EQ(menus.ListMenu.Item(1)->text(), QStringLiteral("2"));
    for (int i = 2; i <= 5; ++i) EXPECT_FALSE(menus.ListMenu.Item(i)->isVisible()) << i;
    Answer(list, 2, Qt::Key_Return);
    WaitLog(2);
    EXPECT_EQ(log, (Log{"data 'change event riff'", "data 'change event octave'"}));
    EXPECT_EQ(box->GetDataOffset()[88], 1);
    EXPECT_EQ(box->Kind().OctaveField(), "2");
}

TEST_F(McPartBoxesTest, TemplateAndPropertiesLooks) {
    auto* box = Make<mcCtrlGuitarDistV2>(120);
    box->LoadData(MCCtrlBlock{});
    box->UpdateView();
    box->IsTemplate(true);
    EXPECT_EQ(box->grab().toImage().pixelColor(48, 1), QColor(255, 255, 0));
    box->IsTemplate(false);
    EXPECT_EQ(box->grab().toImage().pixelColor(48, 0), QColor(0, 64, 0));

    auto* dialogBox = Make<mcCtrlPianoV2>(300);
    dialogBox->special_CCEventPropertiesMode = true;
    dialogBox->special_CCEvent_BackColor = 0xDFD2D0;  // RGB(208, 210, 223)
    dialogBox->ctrlSelect();
    dialogBox->LoadData(MCCtrlBlock{});
    dialogBox->UpdateView();
    const QImage flat = dialogBox->grab().toImage();
    // Square corners, no outline, no border: the panel colour to the edges.
    for (const QPoint p : {QPoint(0, 0), QPoint(96, 299), QPoint(48, 0), QPoint(70, 150)})
        EXPECT_EQ(flat.pixelColor(p), QColor(208, 210, 223)) << p.x() << "," << p.y();
}

// The largest difference of one colour channel between two pictures of one size.
int LargestDifference(const QImage& A, const QImage& B) {
    const QImage a = A.convertToFormat(QImage::Format_ARGB32), b = B.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(a.size(), b.size());
    int most = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return most;
}

TEST(McPartBoxCaptions, AKeptCaptionDrawsAsTheFontDrawsIt) {
    using partpaint::BoxFont;
    struct Case {
        QRect rect;
        int align;
        const char* text;
        BoxFont font;
        QColor colour;
    };
    const Case cases[] = {
        {{9, 6, 37, 13}, Qt::AlignHCenter | Qt::AlignVCenter, "Dm", BoxFont::Caption, Qt::black},
        {{9, 6, 37, 13}, Qt::AlignLeft | Qt::AlignVCenter, "C#m7b5", BoxFont::Caption, Qt::black},
        // Longer than its rect: cut at the rect's edges as drawText cuts it.
        {{36, 20, 30, 14}, Qt::AlignLeft | Qt::AlignVCenter, "Root Fifth Octave", BoxFont::Caption, Qt::blue},
        {{53, 4, 24, 13}, Qt::AlignCenter, "1/16", BoxFont::Serif, Qt::black},
    };
    for (const Case& c : cases) {
        QImage direct(120, 40, QImage::Format_ARGB32_Premultiplied);
        direct.fill(QColor(220, 235, 248));
        QImage kept = direct;
        {
            QPainter p(&direct);
            p.setFont(partpaint::Font(c.font));
            p.setPen(c.colour);
            p.drawText(c.rect, c.align, QString::fromUtf8(c.text));
        }
        for (int twice = 0; twice < 2; ++twice) {  // painted, then from the kept picture
            QImage k = kept;
            {
                QPainter p(&k);
                partpaint::DrawText(p, c.rect, c.align, c.text, c.font, c.colour);
            }
            EXPECT_NE(k, kept) << c.text;
            EXPECT_LE(LargestDifference(direct, k), 2) << c.text;
        }
    }
}

// A box wider than the kept still look keeps its right border at its edge and
// its body between; a narrow one too; a hover that ended leaves no trace.
TEST_F(McPartBoxesTest, WideNarrowAndHoveredBoxesKeepTheirLooks) {
    const QColor border(0, 64, 0), body(172, 198, 181), yellow(255, 255, 0);
    auto* box = Make<mcCtrlGuitarDistV2>(120);
    box->LoadData(MCCtrlBlock{});
    box->UpdateView();
    for (const int w : {240, 60, 97}) {
        box->resize(w, 120);
        const QImage look = box->grab().toImage();
        for (const QPoint p : {QPoint(w - 1, 60), QPoint(w / 2, 0), QPoint(w / 2, 119), QPoint(0, 60)})
            EXPECT_EQ(look.pixelColor(p), border) << w << ": " << p.x() << "," << p.y();
        EXPECT_EQ(look.pixelColor(w - 10, 60), body) << w;
        // Rounded corners: what lies under the box shows at both top corners.
        EXPECT_EQ(look.pixelColor(w - 1, 0), look.pixelColor(0, 0)) << w;
        EXPECT_NE(look.pixelColor(w - 1, 0), border) << w;
        box->IsTemplate(true);
        const QImage framed = box->grab().toImage();
        for (const QPoint p : {QPoint(w - 2, 60), QPoint(w / 2, 1)})
            EXPECT_EQ(framed.pixelColor(p), yellow) << w << ": " << p.x() << "," << p.y();
        box->IsTemplate(false);
    }
    const QImage rest = box->grab().toImage();
    QTest::mouseMove(box, {20, 10});
    MVR_WAIT_TRUE(box->Logic().HoverItem() != -1);
    EXPECT_NE(box->grab().toImage(), rest);
    QTest::mouseMove(&host, {340, 250});
    MVR_WAIT_EQ(box->Logic().HoverItem(), -1);
    EXPECT_EQ(box->grab().toImage(), rest);
}

// --- Pictures --------------------------------------------------------------------------

QString PicturePath(const QString& name) {
    const QString dir = QStringLiteral(MELVORA_WINDOW_PICTURES_DIR);
    QDir().mkpath(dir);
    return dir + "/" + name + "-" + QGuiApplication::platformName() + ".png";
}

// The riff names the box ships with show whole in the riff field (its selector
// reaches to 8 pixels short of the box's right edge, and a name wider than the
// field is drawn smaller), each pixel of the text inside the field.
TEST_F(McPartBoxesTest, GuitarDistRiffNamesShowWholeInTheirField) {
    auto* box = Make<mcCtrlGuitarDistV2>(120);
    box->LoadData(MCCtrlBlock{});
    box->UpdateView();
    const auto shownWith = [&](const std::string& riff) {
        box->Kind().ChooseRiff(0, {riff});
        box->update();
        return box->grab().toImage();
    };
    const QImage without = shownWith("");
    // The field of the selector at (16, 40), right of its arrow square.
    const QRect field(16 + 16, 41, GuitarDistBoxLogic::kRiffSelectorWidth - 17, 15);
    for (const char* riff : {"1", "Breakdown", "Chug", "Climb", "Gallop", "Harmonics"}) {
        SCOPED_TRACE(riff);
        EXPECT_TRUE(InkInside(shownWith(riff), without, field.adjusted(1, 0, -1, 0), -1, 6));
    }
    EXPECT_TRUE(shownWith("Harmonics").save(PicturePath("mc-part-guitardist-riff")));
}

// The selector fields' values with blanks in a box a bar long at the
// arranger's first zoom (175 %: 96 pixels) and at 250 % (140), and in a box
// half a bar long (48), whose border cuts the fields short: each value shows in
// the part of its field the box shows, a pixel clear of its edges, with its
// blanks ("Root And Fifth" was drawn "Rootandfifth"), smaller where it needs
// but legible; a value that does not fit so ends in "…" (the field showing it
// as it shows that text) and shows whole in the tooltip at its field.
TEST_F(McPartBoxesTest, FieldValuesShowTheirBlanksOrEndInAnEllipsisWithATooltip) {
    auto* bass = Make<mcCtrlBassV2>(120);
    auto* dist = Make<mcCtrlGuitarDistV2>(120);
    auto* clean = Make<mcCtrlGuitarCleanV2>(122);
    for (PartBoxWidget* box : {static_cast<PartBoxWidget*>(bass), static_cast<PartBoxWidget*>(dist),
                               static_cast<PartBoxWidget*>(clean)}) {
        box->LoadData(MCCtrlBlock{});
        box->UpdateView();
    }
    struct Field {
        const char* Name;
        PartBoxWidget* Box;
        std::function<void(const std::string&)> Show;  // the field's value as the menu gives it
        QRect Area;  // where its value is drawn: the value field right of the divider
        std::string Value;
        bool FitsABar;  // shown whole at the two zooms (else it may end in "…" there)
    };
    const auto pre = [&](const std::string& v) { bass->Kind().ChoosePre(0, {v}); };
    const auto fill = [&](const std::string& v) { bass->Kind().ChooseFill(0, {v}); };
    const auto riff = [&](const std::string& v) { dist->Kind().ChooseRiff(0, {v}); };
    const auto pattern = [&](const std::string& v) {
        clean->Kind().ChoosePattern(0, v, CleanGuitarBoxLogic::kFingerPickGroup, 1);
    };
    const QRect preArea(25, 39, 52, 15), fillArea(25, 77, 52, 15);
    const QRect riffArea(33, 41, GuitarDistBoxLogic::kRiffSelectorWidth - 18, 15), patternArea(25, 25, 56, 15);
    const std::vector<Field> fields = {
        {"bass Fill", bass, fill, fillArea, "Root And Fifth", false},
        {"bass Fill", bass, fill, fillArea, "Walk Up", true},
        {"bass Pre", bass, pre, preArea, "Run Down", true},
        {"distorted guitar riff", dist, riff, riffArea, "Palm Mute", true},
        {"clean guitar pattern", clean, pattern, patternArea, "1 2 3 4", true},
        {"clean guitar pattern", clean, pattern, patternArea, "1 2 3 4 5 6 5 4", false},
        {"clean guitar pattern", clean, pattern, patternArea, "Rolling arpeggio", false},
    };
    for (const int width : {96, 140, 48}) {
        const bool aBar = width >= 96;
        for (const Field& f : fields) {
            SCOPED_TRACE(std::string(f.Name) + " \"" + f.Value + "\" in a box " + std::to_string(width) +
                         " pixels wide");
            f.Box->resize(width, f.Box->height());
            const auto shownWith = [&](const std::string& Value) {
                f.Show(Value);
                f.Box->update();
                return f.Box->grab().toImage();
            };
            const QImage without = shownWith("");
            const QImage shown = shownWith(f.Value);
            // The part of the field the box shows: up to a pixel short of its border.
            const QRect area = f.Area.intersected(QRect(0, 0, width - 1, f.Box->height()));
            const QString value = QString::fromStdString(f.Value);
            const QPoint onField(area.left() + 3, area.center().y());
            QHelpEvent help(QEvent::ToolTip, onField, f.Box->mapToGlobal(onField));
            QApplication::sendEvent(f.Box, &help);
            const bool tip = help.isAccepted();
            if (tip) {
                MVR_WAIT_TRUE(QToolTip::isVisible());
                EXPECT_EQ(QToolTip::text(), value);
                QToolTip::hideText();
            }
            if (aBar && f.FitsABar) {
                EXPECT_FALSE(tip) << "shown cut";
            }
            if (!aBar) {
                EXPECT_TRUE(tip) << "shown whole in a field too narrow for it";
            }
            // Whole, it is legible; cut, it may be no more than its "…".
            EXPECT_TRUE(InkInside(shown, without, area.adjusted(1, 0, -1, 0), -1, tip ? 0 : 6));
            if (!tip) {
                EXPECT_TRUE(InkShowsBlanks(shown, without, area, value));
                continue;
            }
            // Cut, it ends in "…": as the field shows the text so cut.
            const QString cut =
                partpaint::Metrics(partpaint::BoxFont::Caption).elidedText(value, Qt::ElideRight, area.width() - 2);
            ASSERT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
            EXPECT_TRUE(PaintedAlike(shown, shownWith(cut.toStdString()), area)) << cut.toStdString();
        }
    }
    bass->resize(96, 120);
    pre("Run Down");
    fill("Root And Fifth");
    EXPECT_TRUE(bass->grab().save(PicturePath("mc-part-bass-fields")));
}

TEST_F(McPartBoxesTest, PicturesOfEachKindInEachLook) {
    dir.Write("patterns/bass/walk.txt", "");
    struct Shot {
        const char* kind;
        PartBoxWidget* box;
        QPoint button;
    };
    std::vector<Shot> shots = {{"piano", Make<mcCtrlPianoV2>(102), {20, 10}},
                               {"bass", Make<mcCtrlBassV2>(120), {20, 10}},
                               {"guitardist", Make<mcCtrlGuitarDistV2>(120), {20, 10}}};
    int x = 10;
    for (Shot& s : shots) {
        s.box->move(x, 10);
        x += 110;
        MCCtrlBlock b{};
        b[0] = 9;
        b[1] = 1;
        s.box->LoadData(b);
        s.box->UpdateView();
    }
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
        MVR_WAIT_TRUE(PartBoxMenus().NoteMenu.Menu()->isVisible() || PartBoxMenus().ChordMenu.Menu()->isVisible());
        QMenu* open = PartBoxMenus().NoteMenu.Menu()->isVisible() ? PartBoxMenus().NoteMenu.Menu()
                                                                   : PartBoxMenus().ChordMenu.Menu();
        QTest::keyClick(open, Qt::Key_Escape);
        MVR_WAIT_TRUE(!open->isVisible());
        s.box->special_CCEventPropertiesMode = true;
        s.box->special_CCEvent_BackColor = 0xDFD2D0;
        s.box->UpdateView();
        save("properties");
        s.box->special_CCEventPropertiesMode = false;
        s.box->UpdateView();
    }
}

TEST(McPartBoxesPicturesOnXvfb, TheSamePicturesOnAnXServer) {
    if (QGuiApplication::platformName() != "offscreen") GTEST_SKIP() << "already on an X server";
    if (const std::string why = WhyNotRerunOnXvfb(); !why.empty()) GTEST_SKIP() << why;
    RerunOnXvfb("McPartBoxesTest.Pictures*", 1);
    for (const char* kind : {"piano", "bass", "guitardist"})
        for (const char* look : {"normal", "selected", "template", "hovered", "pressed", "properties"}) {
            const QString file = QStringLiteral(MELVORA_WINDOW_PICTURES_DIR) + "/mc-part-" + kind + "-" + look +
                                 "-xcb.png";
            EXPECT_FALSE(QImage(file).isNull()) << file.toStdString();
        }
}

}  // namespace
}  // namespace mvr::test::mc_frame
