#pragma once
// The drawn drum grid (DrumsEdCtrl): one bar of six rows over DrumGridModel.
//
// The control paints, back to front: its back colour, the end zone, the beat
// lines, the row lines with their separators and the play position line; the
// hit boxes are child labels above that ("Label1_<slot>", 21 x 15, made the
// first time their slot is used, then kept and hidden while the slot is free);
// an overlay above the boxes carries the selection rectangle, the drag
// outlines and the frame, which stays in front of everything.
//
// Every change to the model goes through the members below, or through
// Model() followed by Refresh(), which brings the boxes up to date with the
// model (place, caption, colours, stacking) and repaints.
//
// Presses, moves and releases on the boxes and the background, keys and the
// hover clock go to DrumGridEditing. The volume popup runs through
// VolumeMenuRunner (tests answer it); the volume dialog (frmSetVol) opens at
// the pointer without waiting.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "musiccreator/drums/DrumGridEditing.h"
#include "musiccreator/drums/DrumGridModel.h"
#include "ui/channels/frmSetVol.h"

class QAction;
class QLabel;
class QMenu;
class QTimer;

namespace mvr {

class DrumsEdCtrl : public QWidget {
    Q_OBJECT
public:
    explicit DrumsEdCtrl(QWidget* parent = nullptr);
    ~DrumsEdCtrl() override;

    DrumGridModel& Model() { return model_; }
    const DrumGridModel& Model() const { return model_; }
    DrumGridEditing& Editing() { return *editing_; }

    // Runs the volume popup at a screen point and returns the chosen action (null
    // for none). The default shows the menu and waits for the choice; tests put
    // their own answer here.
    using MenuRunner = std::function<QAction*(QMenu& Menu, const QPoint& At)>;
    static MenuRunner& VolumeMenuRunner();

    // The hover clock in milliseconds (a steady clock unless replaced), and one
    // tick of it now; a timer ticks it while the hover timers run.
    void SetClock(std::function<std::int64_t()> Clock) { clock_ = std::move(Clock); }
    void TickClock();

    // The volume dialog opened by "..." while it is open.
    frmSetVol* VolumeDialog() const { return volumeDialog_; }

    // Properties kept by the host.
    std::uint32_t BackColor() const { return model_.BackColor(); }
    void SetBackColor(std::uint32_t Value);
    std::uint32_t StringColor() const { return model_.StringColor(); }
    void SetStringColor(std::uint32_t Value);
    bool Enabled() const { return model_.Enabled(); }
    void SetEnabled(bool Value);
    // Reads the three properties as the host stores them (lays out the rows).
    void ReadProperties(std::uint32_t BackColorValue, std::uint32_t StringColorValue, bool EnabledValue);

    // What the window calls.
    bool ControlLocked() const { return model_.ControlLocked; }
    void SetControlLocked(bool Locked) { model_.ControlLocked = Locked; }
    std::int32_t AlignMode() const { return model_.AlignMode; }
    void SetAlignMode(std::int32_t Mode) { model_.AlignMode = Mode; }
    std::int32_t AddNewEvent(std::int32_t Xpos, std::int32_t OptionalGroup, std::int32_t Row);
    void DeleteEvent(std::int32_t Slot);
    void DeleteAllEvents();
    bool LoadData(const std::string& FileName);
    bool SaveData(const std::string& FileName);
    void SetPlayPosLine(float Fraction);
    void HidePlayPosLine();


    // The box of a slot, or null before the slot was first used.
    QLabel* HitBox(std::int32_t Slot) const;
    // The slot whose visible box is topmost at a point of the control (0: none).
    std::int32_t SlotAt(const QPoint& Point) const;

    // Brings the boxes up to date with the model and repaints.
    void Refresh();

    QSize sizeHint() const override { return {kDrumGridWidth, kDrumGridHeight}; }

Q_SIGNALS:
    // A right click on a hit: its optional group and its row counted from 0.
    void Playnote(int OptionalGroup, int Row);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    class Overlay;
    class Seams;
    void SyncBox(std::int32_t Slot);
    void PaintOverlay(QWidget* Target);
    void Redraw(std::int32_t What);
    void AfterInput();
    void TrackPointer(const QMouseEvent* Event);
    std::int32_t ShowVolumeMenu(std::int32_t CheckedItem);
    void ShowVolumeDialog(DrumPoint ScreenTopLeft, bool Grey, std::int32_t Value);

    DrumGridModel model_;
    std::vector<QLabel*> boxes_;            // entry Slot; entry 0 unused
    std::vector<std::uint64_t> boxFront_;   // the model's front order when last raised
    Overlay* overlay_;
    std::unique_ptr<Seams> seams_;
    std::unique_ptr<DrumGridEditing> editing_;
    std::function<std::int64_t()> clock_;
    QTimer* hoverTimer_;
    QPoint pointer_{-100000, -100000};  // the pointer's last screen position; far away once it left
    std::int32_t pressedBox_ = 0;       // the box a press went to, for the click after its release
    QPointer<frmSetVol> volumeDialog_;
};

}  // namespace mvr
