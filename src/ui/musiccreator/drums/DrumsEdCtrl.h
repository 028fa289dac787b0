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

#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "musiccreator/drums/DrumGridModel.h"

class QLabel;

namespace mvr {

class DrumsEdCtrl : public QWidget {
    Q_OBJECT
public:
    explicit DrumsEdCtrl(QWidget* parent = nullptr);
    ~DrumsEdCtrl() override;

    DrumGridModel& Model() { return model_; }
    const DrumGridModel& Model() const { return model_; }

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

    // Hover state drawn by the control: the hovered row's line (0: none) and
    // the blue caption of the hovered hit's box (0: none).
    std::int32_t HoverRow() const { return hoverRow_; }
    void SetHoverRow(std::int32_t Row);
    std::int32_t HoverHit() const { return hoverHit_; }
    void SetHoverHit(std::int32_t Slot);

    // The selection rectangle (four lines) while one is drawn.
    void ShowSelectionRect(const QRect& Rect);
    void HideSelectionRect();
    // One outline per selected hit while a drag runs.
    void ShowDragOutlines(const std::vector<QRect>& Outlines);
    void HideDragOutlines();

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

private:
    class Overlay;
    void SyncBox(std::int32_t Slot);
    void PaintOverlay(QWidget* Target);

    DrumGridModel model_;
    std::vector<QLabel*> boxes_;            // entry Slot; entry 0 unused
    std::vector<std::uint64_t> boxFront_;   // the model's front order when last raised
    Overlay* overlay_;
    std::int32_t hoverRow_ = 0;
    std::int32_t hoverHit_ = 0;
    std::optional<QRect> selRect_;
    std::vector<QRect> outlines_;
};

}  // namespace mvr
