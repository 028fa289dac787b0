#pragma once
// A drawn check box: a small rounded box that shows a check-mark picture while
// checked, a caption to its right with an optional grey drop shadow, a pressed look
// (the element under the pointer moves one pixel right and down), a dotted focus
// frame, and Clicked after every toggle the user makes.

#include <QWidget>
#include <cstdint>

#include "base/DesignStore.h"
#include "ui/controls/ControlsLogic.h"

namespace mvr::controls {

class CoolCheckBut : public QWidget {
    Q_OBJECT
public:
    explicit CoolCheckBut(QWidget* parent = nullptr);

    // Toggles Checked and raises Clicked.
    void CheckClicked();

    std::int32_t BackColor() const { return backColor_; }
    void SetBackColor(std::int32_t v);
    std::int32_t BorderColor() const { return borderColor_; }
    void SetBorderColor(std::int32_t v);
    std::int32_t ForeColor() const { return foreColor_; }
    void SetForeColor(std::int32_t v);
    bool Checked() const { return layout_.checked; }
    void SetChecked(bool v);
    QString Caption() const { return caption_; }
    void SetCaption(const QString& text);
    bool DropShadow() const { return dropShadow_; }
    void SetDropShadow(bool v);

    void ReadProperties(const DesignStore& store);
    void WriteProperties(DesignStore& store) const;

    // Where the elements are now and what the last releases were.
    const checkbox::Layout& ElementLayout() const { return layout_; }
    std::int16_t LastRelease(checkbox::Element e) const;
    bool CaptionPressedFlag() const { return captionFlag_; }

    // The 16 x 16 check-mark picture.
    static QImage CheckPicture();

Q_SIGNALS:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void MeasureCaption();

    checkbox::Layout layout_;
    QString caption_ = "Check 1";
    bool dropShadow_ = true;
    std::int32_t backColor_ = 0xE0E0E0;
    std::int32_t borderColor_ = 0x808080;
    std::int32_t foreColor_ = kSysButtonText;
    // Last release over the background, the caption and the check picture.
    std::int16_t releaseBackground_ = 0;
    std::int16_t releaseCaption_ = 0;
    std::int16_t releasePicture_ = 0;
    // The element a mouse button went down on (the one that receives its release).
    checkbox::Element pressedOn_ = checkbox::Element::Background;
    bool anyPress_ = false;
    // Set while the left button holds the caption down.
    bool captionFlag_ = false;
};

}  // namespace mvr::controls
