#pragma once
// A plain part box: a coloured body with the chord root written on it and a
// play button in its top-left corner, with the press, drag, click and block
// protocol every part box keeps. It stands in for the styles' own boxes where
// a host is tried on its own (the arranger's canvas tests and benchmark) and
// notes what its host asks of it. Main thread only.

#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/support/MCPartBox.h"

namespace mvr {

class MCTestPartBox : public QWidget, public MCPartBox {
    Q_OBJECT
public:
    // The play button's area in box pixels.
    static constexpr QRect kPlayButton{4, 4, 16, 16};

    explicit MCTestPartBox(QWidget* Parent = nullptr);

    QWidget* Widget() override { return this; }
    void ctrlSelect() override;
    void ctrlUnSelect() override;
    void UserControl_Click() override;
    void UserControl_MouseDown(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y) override;
    void UserControl_MouseMove(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y) override;
    void UserControl_MouseUp(std::int32_t Button, std::int32_t Shift, std::int32_t X, std::int32_t Y) override;
    void LoadData(const MCCtrlBlock& Block) override;
    const MCCtrlBlock& GetDataOffset() const override { return block_; }
    void UpdateView() override;
    void SetKey(std::int32_t Root, std::int32_t Mode) override;
    void KeyChanged(std::int32_t Root, std::int32_t Mode) override;
    void LoadChordsInKey() override;
    void IsTemplate(bool Template) override;

    // What the host asked, one entry per member call ("LoadData 3" with the
    // block's first byte, "SetKey 2 1", "UpdateView", ...).
    std::vector<std::string> Calls;
    bool Selected() const { return selected_; }
    bool Template() const { return template_; }
    std::pair<std::int32_t, std::int32_t> Key() const { return {keyRoot_, keyMode_}; }
    // The in-key chords (root, chord type) of the last LoadChordsInKey.
    std::array<std::pair<std::int32_t, std::int32_t>, 7> ChordsInKey{};
    // Whether the pointer over the box would start a resize.
    bool ResizePointer() const { return resizePointer_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ReportBlock();
    void RunClickedItem();

    MCCtrlBlock block_{};
    bool selected_ = false;
    bool template_ = false;
    std::int32_t keyRoot_ = 0;
    std::int32_t keyMode_ = 0;
    bool resizePointer_ = false;
    bool pressedPlay_ = false;
    bool clickedPlay_ = false;
    std::int32_t dragMode_ = -1;
    std::int32_t pressX_ = 0;
    std::int32_t moves_ = 0;
    bool suppressClick_ = false;
    std::int32_t lastButton_ = 0;
    std::int32_t lastShift_ = 0;
    QTimer buttonClickedTimer_;
};

}  // namespace mvr
