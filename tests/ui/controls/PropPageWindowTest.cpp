// The toolbar's button page opened on a toolbar and driven with real clicks and typing.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/RecordingUi.h"
#include "ui/controls/CTB_PropPage.h"
#include "ui/controls/CoolToolBar.h"

using namespace mvr;
using namespace mvr::controls;

namespace {

// Finds a child by type and object name. A miss only records a failure and still returns null, so
// a caller that dereferences the result at once crashes after the message.
template <typename T>
T* Find(QWidget& page, const char* name) {
    T* w = page.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Selecting everything first makes the first typed character replace the old text. An empty text
// types nothing and so leaves the field as it was.
void Retype(QLineEdit* e, const QString& text) {
    e->selectAll();
    QTest::keyClicks(e, text);
}

}  // namespace

TEST(CTBPropPageWindow, ShowsEditsAndWalksTheSlots) {
    CoolToolBar bar;
    bar.InitProperties();
    bar.AddButton(0, 4, 2, 22, 22, "Open", 1);
    CoolToolBar second;
    CTB_PropPage page({&bar, &second});
    page.show();
    EXPECT_EQ(page.windowTitle(), "Buttons");
    EXPECT_EQ(Find<QLabel>(page, "Label2")->text(), "Button: 0");
    EXPECT_TRUE(Find<QCheckBox>(page, "Check1")->isChecked());
    EXPECT_EQ(Find<QLineEdit>(page, "Text1")->text(), "Open");
    EXPECT_EQ(Find<QLineEdit>(page, "Text7")->text(), "1");

    auto* previous = Find<QPushButton>(page, "Command1_0");
    auto* next = Find<QPushButton>(page, "Command1_1");
    QTest::mouseClick(previous, Qt::LeftButton);  // applies, stays on slot 0
    EXPECT_EQ(page.CurrentButton(), 0);
    // The click wrote the page's fields back to slot 0, so a Special still at 1 shows that the
    // round trip through the text fields loses nothing.
    EXPECT_EQ(bar.Model().Slot(0).Special, 1);

    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(Find<QLabel>(page, "Label2")->text(), "Button: 1");
    EXPECT_FALSE(Find<QCheckBox>(page, "Check1")->isChecked());
    // Slot 1 has had no AddButton call, so this 22 is a default.
    EXPECT_EQ(Find<QLineEdit>(page, "Text5")->text(), "22");
    // Space toggles the box whatever its width, while a click at the widget's centre could land
    // beside the label.
    QTest::keyClick(Find<QCheckBox>(page, "Check1"), Qt::Key_Space);
    Retype(Find<QLineEdit>(page, "Text1"), "Save");
    Retype(Find<QLineEdit>(page, "Text3"), "30");
    QTest::mouseClick(Find<QPushButton>(page, "Command2"), Qt::LeftButton);  // "Set"
    EXPECT_TRUE(bar.ButtonIsUsed(1));
    EXPECT_EQ(bar.Model().Slot(1).Caption, "Save");
    EXPECT_EQ(bar.Model().Slot(1).X, 30);
    EXPECT_FALSE(second.ButtonIsUsed(1));  // only the first selected toolbar

    // Unticked and applied: the slot is freed.
    QTest::keyClick(Find<QCheckBox>(page, "Check1"), Qt::Key_Space);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_FALSE(bar.ButtonIsUsed(1));
    // The click above applied slot 1 and moved to slot 2, so 14 of these 20 clicks reach slot 16
    // and the other 6 must stay there.
    for (int i = 0; i < 20; ++i) QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(page.CurrentButton(), 16);
    EXPECT_EQ(Find<QLabel>(page, "Label2")->text(), "Button: 16");
}

TEST(CTBPropPageWindow, InsertButtonAndAddX) {
    CoolToolBar bar;
    for (int i = 0; i <= 5; ++i) bar.AddButton(i, 24 * i, 2, 22, 22, "b" + std::to_string(i), 0);
    CTB_PropPage page({&bar});
    page.show();
    // Three steps lead from slot 0 to slot 3, each applying the slot it leaves unchanged.
    for (int i = 0; i < 3; ++i) QTest::mouseClick(Find<QPushButton>(page, "Command1_1"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(page, "Command3"), Qt::LeftButton);  // "Insert button" on slot 3
    EXPECT_EQ(bar.Model().Slot(4).Caption, "b3");
    EXPECT_EQ(bar.Model().Slot(6).Caption, "b5");
    // Slot 16 was never added: inserting marks the free slots behind the insertion point as used
    // too.
    EXPECT_TRUE(bar.ButtonIsUsed(16));

    test::RecordingUi ui;
    // Each "Add x" click takes the next answer, in this order.
    ui.textAnswers.push_back(std::string("-5"));
    ui.textAnswers.push_back(std::string(""));
    ui.textAnswers.push_back(std::nullopt);
    QTest::mouseClick(Find<QPushButton>(page, "Command4"), Qt::LeftButton);  // "Add x"
    // Stops the test here if no prompt came, since inputs[0] is read next.
    ASSERT_EQ(ui.inputs.size(), 1u);
    EXPECT_EQ(ui.inputs[0].prompt, "Add x");
    EXPECT_EQ(ui.inputs[0].defaultText, "20");
    EXPECT_EQ(bar.Model().Slot(2).X, 48);
    // The page is still on slot 3, so the amount goes to slots 3 to 16: 72 - 5 = 67, while slot 2
    // keeps 48.
    EXPECT_EQ(bar.Model().Slot(3).X, 67);
    EXPECT_EQ(bar.Model().Slot(16).X, -5);  // the leftover of a free slot, moved too
    QTest::mouseClick(Find<QPushButton>(page, "Command4"), Qt::LeftButton);  // empty: nothing
    QTest::mouseClick(Find<QPushButton>(page, "Command4"), Qt::LeftButton);  // cancelled: nothing
    // A second -5 would have left 62.
    EXPECT_EQ(bar.Model().Slot(3).X, 67);
}
