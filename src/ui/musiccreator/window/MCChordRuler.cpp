/*
 * Draws two things from the window's time scale: one-pixel grid lines on the canvas, and a strip
 * of chord labels, each paired with a small menu button. Both drawing passes keep pools of widgets
 * that grow on need and are hidden when spare, so a label's index says nothing lasting about its
 * bar; the bar is kept in the widget's Tag. A press on a label grabs the mouse for the strip, and
 * moves and the release then go to Logic in strip coordinates until EndPress. Menu choices and
 * clicks leave through callbacks, and an unset callback means that nothing happens.
 */
#include "ui/musiccreator/window/MCChordRuler.h"

#include <string_view>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <array>
#include <string>

#include "musiccreator/engine/MusicCreatorSong.h"
#include "musiccreator/window/ArrangerGrid.h"
#include "ui/controls/ControlSupport.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

namespace {

// The ruler's labels and the canvas's grid lines paint their own ground (many
// thin children would otherwise clip the canvas's painting into strips).
void SetBack(QWidget* w, std::uint32_t Bgr) {
    const QColor c = controls::PlainQColor(Bgr);
    // A matching palette colour may only be inherited, so the BackColor property must also exist
    // before the work is skipped; without that check the widget would not get a ground of its own.
    if (w->palette().color(QPalette::Window) == c && w->property("BackColor").isValid()) return;
    controls::SetOwnBack(w, c);
    w->setProperty("BackColor", static_cast<int>(Bgr));
}

// The chord menu's entries: "--", the seven chords, then the bar commands.
constexpr const char* kChordMenu[] = {"--", "C", "D", "E", "F", "G", "A", "B", "-", "More chords...", "-",
                                      "Insert free bar", "Insert multiple bars...", "-", "Delete bar"};
// Separators take an index too: Paste is 0, Cut 2, Copy 3, Delete 5.
constexpr const char* kBarMenu[] = {"Paste", "-", "Cut", "Copy", "-", "Delete"};
// The handlers get bare positions in these arrays, so a line added or moved must fail the build
// until the kChordEntry constants agree with it.
static_assert(std::string_view(kChordMenu[kChordEntryMoreChords]) == "More chords..." &&
              std::string_view(kChordMenu[kChordEntryInsertFreeBar]) == "Insert free bar" &&
              std::string_view(kChordMenu[kChordEntryInsertBars]) == "Insert multiple bars..." &&
              std::string_view(kChordMenu[kChordEntryDeleteBar]) == "Delete bar");
static_assert(std::string_view(kBarMenu[kBarEntryPaste]) == "Paste" && std::string_view(kBarMenu[kBarEntryCut]) == "Cut" &&
              std::string_view(kBarMenu[kBarEntryCopy]) == "Copy" && std::string_view(kBarMenu[kBarEntryDelete]) == "Delete");

// A popup menu of Entries ("-" a separator), each entry's action named Prefix
// and its index, running Chosen with that index.
template <std::size_t N, class Handler>
QMenu* BuildMenu(QWidget* Owner, const QString& Name, const char* const (&Entries)[N], const QString& Prefix,
                 QObject* Context, Handler Chosen) {
    auto* menu = new QMenu(Owner);
    menu->setObjectName(Name);
    for (int i = 0; i < static_cast<int>(N); ++i) {
        // Only a single dash is a separator; the chord menu's first entry "--" is an ordinary,
        // selectable action.
        if (QLatin1String(Entries[i]) == QLatin1String("-")) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(QString::fromUtf8(Entries[i]));
        // The index in the name is the array position, with separators counted. Command1_Click and
        // Strip_MouseUp find their entries again by this name.
        a->setObjectName(Prefix + QString::number(i));
        ConnectCommand(a, &QAction::triggered, Context, [Chosen, i] { Chosen(i); });
    }
    return menu;
}

}  // namespace

// Qt runs the filter installed last first, so the window has to install its own filter on the
// strip before it constructs this object. No label exists until the first View_UpdateChordBar.
MCChordRuler::MCChordRuler(QWidget* Picture1, QWidget* Picture4, std::function<MCTimeScale()> TimeScale)
    : picture1_(Picture1), picture4_(Picture4), timeScale_(std::move(TimeScale)) {
    setObjectName(QStringLiteral("MCChordRuler"));
    // Installed after the window's own filter, so a press on a label that the
    // strip follows is this object's before the window sees it as a ruler click.
    if (picture1_) picture1_->installEventFilter(this);
    BuildMenus();
}

MCChordRuler::~MCChordRuler() {
    // The labels are the strip's children: gone with it.
    if (picture1_) {
        // A grab taken by Label1_MouseDown would otherwise outlast the object that ends it.
        if (pressed_) picture1_->releaseMouse();
        picture1_->removeEventFilter(this);
        for (QLabel* l : label1_) l->removeEventFilter(this);
    }
    // The menus are children of the strip's window, not of the strip, so they would stay behind
    // with the window if they were not deleted here.
    delete mnuChordSelTop_;
    delete mnuBarRightClickTop_;
}

void MCChordRuler::BuildMenus() {
    QWidget* owner = picture1_ ? picture1_->window() : nullptr;
    mnuChordSelTop_ = BuildMenu(owner, QStringLiteral("mnuChordSelTop"), kChordMenu, QStringLiteral("mnuChordSel_"),
                                this, [this](int i) {
                                    std::int32_t note = 0, type = 0;
                                    // An entry that Logic resolves to a chord goes out as note and
                                    // type, even if ChordChosen is unset; it does not fall through
                                    // to ChordMenuCommand. The remaining entries go out as their
                                    // index.
                                    if (Logic.InKeyEntryChord(i, note, type)) {
                                        if (ChordChosen) ChordChosen(1, note, type);
                                    } else if (ChordMenuCommand) {
                                        ChordMenuCommand(i);
                                    }
                                });
    mnuBarRightClickTop_ = BuildMenu(owner, QStringLiteral("mnuBarRightClickTop"), kBarMenu,
                                     QStringLiteral("mnuBarRightClick_"), this, [this](int i) {
                                         if (BarMenuCommand) BarMenuCommand(i);
                                     });
}

// ---- Drawing -------------------------------------------------------------------------------

void MCChordRuler::View_UpdateGrid() {
    if (!picture1_ || !picture4_) return;
    const MCTimeScale scale = timeScale_ ? timeScale_() : MCTimeScale{};
    // The lines are computed over the strip's width but drawn on the canvas, so both widgets must
    // share the same left edge in time for bars and boxes to line up.
    const std::vector<arranger::GridLine> lines =
        arranger::GridLines(scale.ViewStartBeat, scale.PixelsPerBeat, picture1_->width());
    const int height = picture4_->height();
    std::size_t j = 0;
    for (const arranger::GridLine& l : lines) {
        // j passes the pool's end by one at most, so the new frame lands exactly at index j.
        if (j == gridLines_.size()) {
            auto* f = new QFrame(picture4_);
            f->setObjectName(QStringLiteral("gridLines_%1").arg(j));
            // The lines cover the canvas's full height; presses on them must reach the canvas
            // beneath.
            f->setAttribute(Qt::WA_TransparentForMouseEvents);
            f->lower();  // behind everything else on the canvas
            gridLines_.push_back(f);
        }
        QFrame* f = gridLines_[j];
        // Geometry, colour and visibility are touched only when they differ, which spares repaints
        // while the view scrolls or is rebuilt.
        if (f->geometry() != QRect(l.X, 0, 1, height)) f->setGeometry(l.X, 0, 1, height);
        SetBack(f, l.Colour);
        if (!f->isVisible()) f->show();
        ++j;
    }
    for (; j < gridLines_.size(); ++j)
        if (gridLines_[j]->isVisible()) gridLines_[j]->hide();
}

void MCChordRuler::View_UpdateChordBar() {
    if (!picture1_) return;
    const MCTimeScale scale = timeScale_ ? timeScale_() : MCTimeScale{};
    const arranger::ChordBarPlan plan =
        arranger::ChordBarLabels(scale.ViewStartBeat, scale.PixelsPerBeat, picture1_->width(), MCSong.Bars,
                                 MCSong.pvUbound_BarsData, Logic.BarDrag_LabelI, kButtonWidth);
    // Grows both pools in step up to and including upTo, so one index fits a label and its button.
    // With 2 pairs present and upTo 4, pairs 2, 3 and 4 are made.
    const auto make = [this](std::size_t upTo) {
        while (label1_.size() <= upTo) {
            const auto j = static_cast<int>(label1_.size());
            auto* label = new QLabel(picture1_);
            label->setObjectName(QStringLiteral("Label1_%1").arg(j));
            label->setAlignment(Qt::AlignCenter);
            label->setFrameShape(QFrame::Box);
            // Routes the label's mouse events to eventFilter, where a press starts the click or
            // drag.
            label->installEventFilter(this);
            label->lower();  // the bar numbers and their ticks stay in front
            label->hide();
            label1_.push_back(label);
            auto* button = new QPushButton(QStringLiteral("..."), picture1_);
            button->setObjectName(QStringLiteral("Command1_%1").arg(j));
            button->setFocusPolicy(Qt::NoFocus);
            button->hide();
            // The button's pool index is captured, not its bar, because the same button serves
            // other bars after a scroll.
            ConnectCommand(button, &QPushButton::clicked, this, [this, j] { Command1_Click(j); });
            command1_.push_back(button);
        }
    };
    for (const arranger::ChordLabelPlace& p : plan.Labels) {
        make(static_cast<std::size_t>(p.LabelI));
        QLabel* label = label1_[static_cast<std::size_t>(p.LabelI)];
        QPushButton* button = command1_[static_cast<std::size_t>(p.LabelI)];
        const QRect place(p.Left, kLabelTop, p.Width, kLabelHeight);
        if (label->geometry() != place) label->setGeometry(place);
        const QRect buttonPlace(p.ButtonLeft, kLabelTop + 1, kButtonWidth, kLabelHeight - 2);
        if (button->geometry() != buttonPlace) button->setGeometry(buttonPlace);
        // Must be renewed on every pass: the click and press handlers read the bar from here.
        label->setProperty("Tag", p.Bar);
        button->setProperty("Tag", p.Bar);
        const QString caption = QString::fromStdString(p.Caption);
        if (label->text() != caption) label->setText(caption);
        SetBack(label, p.Back);
        if (label->font().pointSize() != p.PointSize) {
            QFont f = label->font();
            f.setPointSize(p.PointSize);
            label->setFont(f);
        }
        if (!label->isVisible()) label->show();
        if (p.ButtonShown) {
            button->raise();
            if (!button->isVisible()) button->show();
        } else if (button->isVisible()) {
            button->hide();
        }
    }
    // The dragged label keeps its place, hidden; so do the spare ones.
    for (std::size_t j = 0; j < label1_.size(); ++j) {
        const auto i = static_cast<std::int32_t>(j);
        // With HideFrom 5 and label 2 being dragged, labels 0, 1, 3 and 4 are left alone, while 2
        // and everything from 5 on are hidden. This runs after the placing loop, so it also hides
        // a dragged label that the loop has just shown.
        if (i < plan.HideFrom && i != Logic.BarDrag_LabelI) continue;
        if (label1_[j]->isVisible()) label1_[j]->hide();
        if (command1_[j]->isVisible()) command1_[j]->hide();
    }
}

// ---- Chord menu ----------------------------------------------------------------------------

void MCChordRuler::Command1_Click(std::int32_t LabelI) {
    if (LabelI < 0 || static_cast<std::size_t>(LabelI) >= label1_.size()) return;
    const std::int32_t bar = label1_[static_cast<std::size_t>(LabelI)]->property("Tag").toInt();
    // Logic learns the bar here, before the menu opens; the menu's handler later passes on only
    // note and type.
    const std::array<std::string, 8> captions = Logic.ChordButton_Click(bar);
    const QList<QAction*> items = mnuChordSelTop_->actions();
    for (QAction* a : items) {
        const QString name = a->objectName();
        // Separators carry no such name and are skipped.
        if (!name.startsWith(QLatin1String("mnuChordSel_"))) continue;
        // The prefix is 12 characters long, so "mnuChordSel_11" gives 11.
        const int i = name.mid(12).toInt();
        // Entries 1 to 7 take the caption of the same index; captions[0] is not used, and "--"
        // keeps its text.
        if (i >= 1 && i <= 7) a->setText(QString::fromStdString(captions[static_cast<std::size_t>(i)]));
        // The bar commands wait for their handler.
        if (i == 0 || i > 7) a->setEnabled(static_cast<bool>(ChordMenuCommand));
    }
    // exec returns only when the menu has closed, so captions and enabled states have to be set
    // before it.
    mnuChordSelTop_->exec(QCursor::pos());
}

// ---- Mouse ---------------------------------------------------------------------------------

void MCChordRuler::Label1_MouseDown(QLabel* Label, double StripX) {
    pressed_ = true;
    // Bar and edges are copied at the press, since a redraw during the drag may hide, move or
    // retag the label. Strip_MouseUp judges the click by these copies.
    pressBar_ = Label->property("Tag").toInt();
    pressLeft_ = Label->x();
    pressRight_ = Label->x() + Label->width();
    const auto it = std::find(label1_.begin(), label1_.end(), Label);
    // eventFilter has already checked that the label is in the pool, so the search finds it and
    // the difference is its index.
    Logic.Label_MouseDown(static_cast<std::int32_t>(it - label1_.begin()), StripX);
    // The strip follows the press, also while the pressed label is hidden.
    picture1_->grabMouse();
}

// The scale is read afresh on each move, so a zoom or scroll in mid-drag is taken into account.
void MCChordRuler::Strip_MouseMove(Qt::MouseButtons Buttons, double StripX) {
    const MCTimeScale scale = timeScale_ ? timeScale_() : MCTimeScale{};
    Logic.Label_MouseMove(controls::ButtonsCode(Buttons), StripX, scale.PixelsPerBeat);
}

// Harmless without a press: the grab is released only if pressed_ says that one was taken.
void MCChordRuler::EndPress() {
    if (pressed_ && picture1_) picture1_->releaseMouse();
    pressed_ = false;
}

void MCChordRuler::Strip_MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers, double StripX) {
    const std::int32_t bar = pressBar_;
    // The right edge is exclusive: a label at 120 with width 80 takes releases from 120 up to, but
    // not including, 200.
    const bool onLabel = StripX >= pressLeft_ && StripX < pressRight_;
    // The grab ends before Logic and the menu run, so neither works with the mouse still captured
    // by the strip.
    EndPress();
    Logic.Label_MouseUp(controls::ButtonCode(Button), controls::ShiftCode(Modifiers));
    // A click: the release on the pressed label.
    if (!onLabel) return;
    // Label_Click is given only the bar; button and modifiers went to Label_MouseUp just before,
    // so the two calls must keep this order.
    if (Logic.Label_Click(bar) != arranger::ChordRulerLogic::ClickAnswer::ShowBarMenu) return;
    const QList<QAction*> items = mnuBarRightClickTop_->actions();
    for (QAction* a : items) {
        // Paste also needs bars on the clipboard, asked anew at each opening; an unset
        // BarsOnClipboard counts as none.
        const bool paste = a->objectName() == QLatin1String("mnuBarRightClick_0");
        if (!a->isSeparator())
            a->setEnabled(static_cast<bool>(BarMenuCommand) && (!paste || (BarsOnClipboard && BarsOnClipboard())));
    }
    mnuBarRightClickTop_->exec(QCursor::pos());
}

// Returning true swallows the event, false lets it go on to the widget and to other filters.
bool MCChordRuler::eventFilter(QObject* Watched, QEvent* Event) {
    const QEvent::Type type = Event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(Event);
    if (Watched == picture1_) {
        // Only a press on a label is followed here; the strip's own clicks are the window's.
        if (!pressed_) return false;
        const double x = mouse->position().x();
        if (type == QEvent::MouseMove)
            RunGuarded(QStringLiteral("the chord ruler"), [&] { Strip_MouseMove(mouse->buttons(), x); });
        else if (type == QEvent::MouseButtonRelease)
            RunGuarded(QStringLiteral("the chord ruler"),
                       [&] { Strip_MouseUp(mouse->button(), mouse->modifiers(), x); });
        // During a press the strip's mouse events are all swallowed, further button presses
        // included, so the window doesn't take them for ruler clicks.
        return true;
    }
    auto* label = qobject_cast<QLabel*>(Watched);
    if (!label || std::find(label1_.begin(), label1_.end(), label) == label1_.end()) return false;
    // Turns the label's own coordinate into the strip's: a label at 120 hit at 15 gives 135, the
    // same scale as the grabbed events above.
    const double x = label->x() + mouse->position().x();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        // Qt sends a double click in place of the second press, so it starts a press too. Another
        // button going down during a press must not overwrite the stored bar and edges.
        if (!pressed_)
            RunGuarded(QStringLiteral("the chord ruler"), [&] { Label1_MouseDown(label, x); });
    } else if (pressed_ && type == QEvent::MouseMove) {
        // Moves and releases delivered to the label instead of the strip take the same path.
        RunGuarded(QStringLiteral("the chord ruler"), [&] { Strip_MouseMove(mouse->buttons(), x); });
    } else if (pressed_ && type == QEvent::MouseButtonRelease) {
        RunGuarded(QStringLiteral("the chord ruler"), [&] { Strip_MouseUp(mouse->button(), mouse->modifiers(), x); });
    }
    return true;
}

}  // namespace mvr
