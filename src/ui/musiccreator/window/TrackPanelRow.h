#pragma once
// One row of the arranger's track panel: the elements of one index of the
// panel's control arrays, placed at their template places plus the row's top.

#include <QFrame>
#include <QLabel>

#include <cstdint>

namespace mvr {

namespace controls {
class CoolHBar;
class NHScrollbar;
class wbButton;
}  // namespace controls

class TrackPanelRow {
public:
    // Creates the row's elements (hidden) inside Panel.
    explicit TrackPanelRow(QWidget* Panel, std::int32_t Index);

    // Every element at its template place + Top.
    void MoveTo(std::int32_t Top);
    std::int32_t Top() const { return top_; }
    void SetVisible(bool Visible);
    bool IsVisible() const { return visible_; }
    // Back to front: Shape5, Shape3, Shape4, then the rest.
    void Restack();

    QFrame* Shape5 = nullptr;
    QFrame* Shape3 = nullptr;  // its "Tag" property: the lane's record index as text
    QFrame* Shape4 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* SoloLabel = nullptr;
    QLabel* MuteLabel = nullptr;
    QLabel* Label6 = nullptr;
    controls::wbButton* wbButton3 = nullptr;
    QLabel* Label5 = nullptr;
    controls::CoolHBar* CoolHBar1 = nullptr;
    QLabel* Label2 = nullptr;
    controls::NHScrollbar* NHScrollbar1 = nullptr;
    controls::wbButton* wbButton2 = nullptr;
    controls::wbButton* wbButton4 = nullptr;
    controls::wbButton* wbButton1 = nullptr;
    QLabel* Label10 = nullptr;

    // The back colour of a label (RGB as 0xBBGGRR).
    static void SetLabelBack(QLabel* Label, std::int32_t Bgr);
    static std::int32_t LabelBack(const QLabel* Label);
    // "Auto" on: dark and bold; off: grey, not bold.
    void PaintAuto(bool On);

private:
    std::int32_t top_ = -1;
    // The caption "Patch:" whole at the font in use: the design's 32 pixels, or
    // as many more as it needs, by which the patch button starts further right
    // (its right end stays; "Vol:" and "Pan:" fit, and their bars keep their
    // travel).
    int labelWidth_ = 32;
    // "Options" and "Auto" whole at the font in use: the design's widths, or
    // as many more as they need ("Options" grows to the right, "Auto" to the
    // left, both into the room between them).
    int optionsWidth_ = 45;
    int autoWidth_ = 30;
    bool visible_ = false;
};

}  // namespace mvr
