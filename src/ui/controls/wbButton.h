#pragma once
// The program's push button: a caption centred on a coloured face inside a
// one-pixel border, optionally with a picture. Hovering recolours the caption and
// border, pressing (left button, right when allowed, or the space bar) lights the
// face, and a release over the button raises Click. A disabled button takes no
// input and is drawn greyed. Style 0 shows a standard push button over the whole
// control instead of the drawn face.

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "base/DesignStore.h"
#include "ui/controls/ControlSupport.h"

namespace mvr::controls {

class wbButton : public QWidget {
    Q_OBJECT
public:
    explicit wbButton(QWidget* parent = nullptr);

    bool HMouseover = false;
    // True: platform clicks and double-clicks raise Click and DblClick, releases raise none.
    bool AcceptsDBLClick = false;

    // The press and release handling; the owners' hot keys and the caption and picture call them.
    void UserControl_MouseDown(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y);
    void UserControl_MouseUp(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y);

    std::int32_t HLcolor() const { return hlColor_; }
    void SetHLcolor(std::int32_t v) { hlColor_ = v; }
    QString Caption() const { return caption_; }
    void SetCaption(const QString& text);
    // True: the caption is drawn whole, centred on the face a pixel clear of
    // the border, at a smaller size where the font makes it wider or higher
    // than that room (for a button whose caption may be longer than it was
    // laid out for). False (the default): the caption box of the design.
    bool WholeCaption() const { return wholeCaption_; }
    void SetWholeCaption(bool v);
    std::int32_t BackColor() const { return backColor_; }
    void SetBackColor(std::int32_t v);
    std::int32_t ForeColor() const { return foreColor_; }
    void SetForeColor(std::int32_t v);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool v) { setEnabled(v); }
    QFont Font() const { return captionFont_; }
    void SetFont(const QFont& f);
    void SetFontBold(bool bold);
    std::int16_t BackStyle() const { return backStyle_; }
    void SetBackStyle(std::int16_t v);
    void Refresh() { Layout(); }
    std::int32_t Style() const { return style_; }
    void SetStyle(std::int32_t v);
    std::int32_t HBorderColor() const { return hBorderColor_; }
    void SetHBorderColor(std::int32_t v) { hBorderColor_ = v; }
    std::int32_t HForeColor() const { return hForeColor_; }
    void SetHForeColor(std::int32_t v) { hForeColor_ = v; }
    std::int32_t BorderColor() const { return borderColor_; }
    void SetBorderColor(std::int32_t v);
    QString ToolTipTextLabel() const { return toolTip(); }
    void SetToolTipTextLabel(const QString& text);
    void DRAWShape(std::int32_t shapeTop, std::int32_t shapeLeft, std::int32_t shapeWidth, std::int32_t shapeHeight);
    void DRAWLine(std::int32_t LineX1, std::int32_t LineY1, std::int32_t LineX2, std::int32_t LineY2);
    QImage Picture() const { return picture_.image; }
    void SetPicture(const QImage& picture);
    bool CenterImage() const { return centerImage_; }
    void SetCenterImage(bool v);
    std::int32_t ImageTOP() const { return imageTop_; }
    void SetImageTOP(std::int32_t v);
    std::int32_t ImageLEFT() const { return imageLeft_; }
    void SetImageLEFT(std::int32_t v);
    bool AllowRightClick() const { return allowRightClick_; }
    void SetAllowRightClick(bool v) { allowRightClick_ = v; }

    void InitProperties();
    void ReadProperties(const DesignStore& store);
    void WriteProperties(DesignStore& store) const;

    // What is shown now (for the owners' tests and the pictures of the controls).
    std::int32_t FaceColor() const { return faceColor_; }
    std::int32_t CaptionColor() const { return captionColor_; }
    std::int32_t CurrentBorderColor() const { return currentBorder_; }
    bool Hovering() const { return hovering_; }
    QRect CaptionBox() const { return QRect(captionLeft_, captionTop_, captionWidth_, 13); }
    QPoint PicturePos() const { return picturePos_; }
    QPushButton* StandardButton() const { return standard_; }

Q_SIGNALS:
    void Click();
    void DblClick();
    void KeyDown(std::int16_t& KeyCode, std::int16_t& Shift);
    void KeyPress(std::int16_t& KeyAscii);
    void KeyUp(std::int16_t& KeyCode, std::int16_t& Shift);
    void MouseDown(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y);
    void MouseMove(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y);
    void MouseUp(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    void PlacePicture();
    // Fits a whole caption to the button as it is now, unless it is fitted already.
    void FitCaption();
    void EndHover();
    bool OnPicture(const QPointF& p) const;
    void KeyDownHandling(QKeyEvent* event, bool drawnStyle);

    QString caption_;
    bool wholeCaption_ = false;
    // A whole caption as last fitted: for which caption, font and size, at
    // which font and from which baseline origin it is drawn.
    struct FittedCaption {
        QString Caption;
        QFont Base;
        QSize Size;
        QFont Font;
        QPoint Origin;
    } fitted_;
    std::int16_t pressedButton_ = 0;
    bool hovering_ = false;
    bool pressInside_ = false;
    std::int32_t captionWidth_ = 0;
    std::int32_t captionLeft_ = 0;
    std::int32_t captionTop_ = 0;
    std::int32_t hlColor_ = 0xFFE0E0;
    std::int32_t backColor_ = 0xFFC0C0;
    std::int32_t style_ = 1;
    bool spaceHeld_ = false;
    std::int32_t hBorderColor_ = 0xFFFFFF;
    std::int32_t borderColor_ = 0;
    std::int32_t hForeColor_ = 0xFFFFFF;
    std::int32_t foreColor_ = kSysButtonText;
    bool allowRightClick_ = false;
    bool centerImage_ = false;
    std::int32_t imageTop_ = 0;
    std::int32_t imageLeft_ = 0;
    std::int16_t backStyle_ = 1;
    // What is painted now.
    std::int32_t faceColor_ = 0xFFC0C0;
    std::int32_t captionColor_ = kSysButtonText;
    std::int32_t currentBorder_ = 0;
    ControlPicture picture_;
    QPoint picturePos_;
    QFont captionFont_;
    std::vector<Rect> extraRects_;
    struct Line {
        std::int32_t x1, y1, x2, y2;
    };
    std::vector<Line> extraLines_;
    QPushButton* standard_;
};

}  // namespace mvr::controls
