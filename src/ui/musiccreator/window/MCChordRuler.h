#pragma once
// The arranger's chord ruler and grid as controls: the grid lines behind the
// part boxes on the canvas (Picture4), the chord labels (Label1) with their
// "..." buttons (Command1) on the ruler strip (Picture1), the bar chord menu
// (mnuChordSelTop) and the bar menu (mnuBarRightClickTop). The labels' presses,
// moves and releases go to ChordRulerLogic in ruler-strip pixels; during a
// press the strip holds the mouse, so a drag goes on wherever the pointer is
// and over the pressed label while it is hidden. The window owns one and calls
// View_UpdateGrid and View_UpdateChordBar from its redraw. Main thread only.

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <vector>

#include "musiccreator/window/ChordRulerLogic.h"
#include "musiccreator/window/MCCanvasLayout.h"

class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QWidget;

namespace mvr {

// The chord menu's entries that are bar commands, by their index in the menu.
inline constexpr std::int32_t kChordEntryNoChord = 0;
inline constexpr std::int32_t kChordEntryMoreChords = 9;
inline constexpr std::int32_t kChordEntryInsertFreeBar = 11;
inline constexpr std::int32_t kChordEntryInsertBars = 12;
inline constexpr std::int32_t kChordEntryDeleteBar = 14;
// The bar menu's entries.
inline constexpr std::int32_t kBarEntryPaste = 0;
inline constexpr std::int32_t kBarEntryCut = 2;
inline constexpr std::int32_t kBarEntryCopy = 3;
inline constexpr std::int32_t kBarEntryDelete = 5;

class MCChordRuler : public QObject {
    Q_OBJECT
public:
    // Picture1: the ruler strip; Picture4: the canvas (neither owned).
    // TimeScale: the window's zoom and first visible beat.
    MCChordRuler(QWidget* Picture1, QWidget* Picture4, std::function<MCTimeScale()> TimeScale);
    ~MCChordRuler() override;

    arranger::ChordRulerLogic Logic;

    // A chord of the bar chord menu: the window's frmMC_SetChordObj_Closed
    // with ExitValue 1 (unset: nothing).
    std::function<void(std::int32_t ExitValue, std::int32_t ChordNote, std::int32_t ChordType)> ChordChosen;
    // A choice of the bar chord menu other than a chord (its entry index), and of
    // the bar menu (unset: nothing).
    std::function<void(std::int32_t Entry)> ChordMenuCommand;
    std::function<void(std::int32_t Entry)> BarMenuCommand;
    // Whether "Paste" of the bar menu is offered (bars on the clipboard).
    std::function<bool()> BarsOnClipboard;

    void View_UpdateGrid();
    void View_UpdateChordBar();

    // The controls, for the window's tests and pictures.
    const std::vector<QFrame*>& GridLines() const { return gridLines_; }
    const std::vector<QLabel*>& ChordLabels() const { return label1_; }
    const std::vector<QPushButton*>& ChordButtons() const { return command1_; }
    QMenu* ChordMenu() const { return mnuChordSelTop_; }
    QMenu* BarMenu() const { return mnuBarRightClickTop_; }
    // The "..." button's width.
    static constexpr std::int32_t kButtonWidth = 16;
    // The labels' row on the strip.
    static constexpr std::int32_t kLabelTop = 30;
    static constexpr std::int32_t kLabelHeight = 19;

    // The "..." button of label LabelI (its click).
    void Command1_Click(std::int32_t LabelI);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BuildMenus();
    void Label1_MouseDown(QLabel* Label, double StripX);
    void Strip_MouseMove(Qt::MouseButtons Buttons, double StripX);
    void Strip_MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers, double StripX);
    void EndPress();

    QPointer<QWidget> picture1_;
    QPointer<QWidget> picture4_;
    std::function<MCTimeScale()> timeScale_;
    std::vector<QFrame*> gridLines_;
    std::vector<QLabel*> label1_;
    std::vector<QPushButton*> command1_;
    QMenu* mnuChordSelTop_ = nullptr;
    QMenu* mnuBarRightClickTop_ = nullptr;
    // The press on a label that the strip follows: its bar and place at the press.
    bool pressed_ = false;
    std::int32_t pressBar_ = -1;
    std::int32_t pressLeft_ = 0;
    std::int32_t pressRight_ = 0;
};

}  // namespace mvr
