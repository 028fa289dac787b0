#pragma once
// The image toolbar without its window: the 17 button slots, the drawn elements
// with their places, colours and stacking, and the hover, press and release logic.
// CoolToolBar paints these elements in stacking order and forwards the mouse here.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/controls/DrawnLogic.h"

namespace mvr::controls {

struct ToolBarButtonRecord {
    bool Used = false;
    std::int16_t X = 0;
    std::int16_t Y = 0;
    std::int16_t Width = 0;
    std::int16_t Height = 0;
    std::string Caption;
    std::int16_t Special = 0;
    bool operator==(const ToolBarButtonRecord&) const = default;
};

// What the property page and the callers do with a toolbar's slots.
class ToolBarSlots {
public:
    virtual ~ToolBarSlots() = default;
    virtual void AddButton(std::int32_t Index, std::int32_t X, std::int32_t Y, std::int32_t Width,
                           std::int32_t Height, const std::string& Caption, std::int32_t Special) = 0;
    virtual bool ButtonIsUsed(std::int32_t Index) const = 0;
    virtual void GetButtonData(std::int32_t Index, std::int32_t& X, std::int32_t& Y, std::int32_t& Width,
                               std::int32_t& Height, std::string& Caption, std::int32_t& Special) const = 0;
    virtual void DeleteButton(std::int32_t Index) = 0;
};

// An index outside the slots (index-out-of-range).
class ToolBarIndexError : public std::exception {
public:
    const char* what() const noexcept override { return "Subscript out of range"; }
};

class CoolToolBarModel : public ToolBarSlots {
public:
    static constexpr std::int32_t Const_Max_Buttons = 16;  // the highest index, not the count
    static constexpr std::int32_t kSlots = Const_Max_Buttons + 1;
    static constexpr std::int32_t kPictures = 16;

    enum class Kind { Shadow, Face, Picture, Outline, Caption, OverShape, Selected };
    struct ElementId {
        Kind kind;
        std::int32_t index;
        bool operator==(const ElementId&) const = default;
    };
    // A drawn shape: outline of `border`, filled with `fill` when `filled`.
    struct Shape {
        Rect rect;
        std::int32_t kind = kShapeRoundedRectangle;
        std::int32_t border = 0;
        std::int32_t fill = 0;
        bool filled = false;
        bool visible = false;
    };
    struct Placed {
        std::int32_t x = 0;
        std::int32_t y = 0;
        bool visible = false;
    };

    struct Size {
        std::int32_t width = 0;
        std::int32_t height = 0;
    };
    // Measures a caption text in the captions' fixed font; the window installs it.
    using MeasureText = std::function<Size(const std::string&)>;

    CoolToolBarModel();

    void SetTextMeasure(MeasureText measure) { measure_ = std::move(measure); }
    // The size of picture slot i (0 to 15); 0 x 0 when it holds no picture.
    void SetPictureSize(std::int32_t picture, Size size);
    Size PictureSize(std::int32_t picture) const;

    // The slots.
    void AddButton(std::int32_t Index, std::int32_t X, std::int32_t Y, std::int32_t Width, std::int32_t Height,
                   const std::string& Caption, std::int32_t Special) override;
    bool ButtonIsUsed(std::int32_t Index) const override;
    void GetButtonData(std::int32_t Index, std::int32_t& X, std::int32_t& Y, std::int32_t& Width,
                       std::int32_t& Height, std::string& Caption, std::int32_t& Special) const override;
    void DeleteButton(std::int32_t Index) override;
    const ToolBarButtonRecord& Slot(std::int32_t Index) const;
    // Stores a slot as read from a design, without showing anything.
    void LoadSlot(std::int32_t Index, const ToolBarButtonRecord& record);
    void ShowSelectedShape(std::int32_t Index, std::int32_t BorderColor, std::int32_t FillColor);
    // A disabled button shows greyed and takes no pointer: it neither highlights
    // nor clicks. Buttons start enabled; deleting one enables its slot again.
    void SetButtonEnabled(std::int32_t Index, bool Enabled);
    bool ButtonEnabled(std::int32_t Index) const;
    // Centres the picture and the caption text of one button in its outline (a second
    // picture shown in the first one's place keeps the first one's corner).
    void CenterButtonContent(std::int32_t Index);

    // Colour and look properties.
    std::int32_t BackColor1 = ComposeRGB(255, 255, 255);
    std::int32_t BackColor2 = ComposeRGB(224, 224, 224);
    std::int32_t ButtonsBorder() const { return buttonsBorder_; }
    void SetButtonsBorder(std::int32_t colour);
    std::int32_t ButtonsShape() const { return buttonsShape_; }
    void SetButtonsShape(std::int32_t kind);
    std::int32_t MouseOver_BorderColor() const { return overShape_.border; }
    void SetMouseOver_BorderColor(std::int32_t colour) { overShape_.border = colour; }
    std::int32_t MouseOver_BackColor() const { return overShape_.fill; }
    void SetMouseOver_BackColor(std::int32_t colour) { overShape_.fill = colour; }
    std::int32_t OverShapeShadowColor() const { return overShapeShadowColor_; }
    void SetOverShapeShadowColor(std::int32_t colour);
    bool Use2ImgsPerButton = false;
    bool HighlightedStyle = false;
    // The hover mark takes the outlines' shape kind (when a stored design is read).
    void SetHoverMarkKind(std::int32_t kind) { overShape_.kind = kind; }
    // Gives every shadow and face the first one's look, and with HighlightedStyle
    // shows the raised look of every used button (the end of reading a design).
    void CreateShadows();
    void ShowButtonShadows();

    // Background rows 0 to n for a toolbar n pixels high; empty for a height of 0.
    std::vector<Rgb> BackgroundRows(std::int32_t height) const;
    // The face's border colour: each part of OverShapeShadowColor less 20, not below 0.
    static std::int32_t FaceBorderColor(std::int32_t faceColour);

    // Mouse. Points are toolbar pixels.
    void HoverAt(std::int32_t x, std::int32_t y);
    void EndHighlight();
    // The pointer left the toolbar: ends a highlight unless a button is held down.
    void PointerLeft();
    void Press();
    // The release of `button` (1, 2 or 4) at x, y: the index to raise ButtonClicked with, if any.
    std::optional<std::int32_t> Release(std::int32_t button, std::int32_t x, std::int32_t y);
    // The first used slot under x, y (edges inside), or -1.
    std::int32_t HitTest(std::int32_t x, std::int32_t y) const;

    std::int32_t HoverIndex() const { return hoverIndex_; }
    bool Pressed() const { return pressed_; }
    Rect HoverRect() const { return hoverRect_; }
    std::int32_t ButtonClicked_MouseButton = 0;

    // The drawn elements, back to front, and their state.
    const std::vector<ElementId>& Stack() const { return stack_; }
    const Shape& Outline(std::int32_t i) const { return outlines_.at(i); }
    const Shape& ShadowShape(std::int32_t i) const { return shadows_.at(i); }
    const Shape& FaceShape(std::int32_t i) const { return faces_.at(i); }
    const Shape& OverShape() const { return overShape_; }
    const Shape& SelectedShape() const { return selected_; }
    const Placed& PictureAt(std::int32_t i) const { return pictures_.at(i); }
    // A shown caption is placed when it is first asked for: measuring the text
    // of every button as it is added would load the caption font with the bar.
    const Placed& CaptionAt(std::int32_t i) const;
    // The picture slot that button i shows (its own, or its second while highlighted); -1 for none.
    std::int32_t ShownPicture(std::int32_t i) const { return shownPicture_.at(i); }
    Size CaptionSize(std::int32_t i) const;

private:
    void CheckIndex(std::int32_t Index) const;
    void BringToFront(Kind kind, std::int32_t index);
    void PlaceRaisedLook(std::int32_t shapeIndex, const ToolBarButtonRecord& b);
    bool PointerInHoverRect(std::int32_t x, std::int32_t y, std::int32_t widen) const;
    void RestoreFirstPicture();

    std::array<ToolBarButtonRecord, kSlots> slots_{};
    std::array<Size, kPictures> pictureSizes_{};
    std::array<Shape, kSlots> outlines_{};
    std::array<Shape, kSlots> shadows_{};
    std::array<Shape, kSlots> faces_{};
    std::array<Placed, kSlots> pictures_{};
    mutable std::array<Placed, kSlots> captions_{};
    mutable std::array<bool, kSlots> captionUnplaced_{};
    std::array<std::int32_t, kSlots> shownPicture_{};
    std::array<bool, kSlots> captionShown_{};
    std::array<bool, kSlots> disabled_{};
    Shape overShape_;
    Shape selected_;
    std::vector<ElementId> stack_;
    std::int32_t buttonsBorder_ = 0;
    std::int32_t buttonsShape_ = kShapeRoundedRectangle;
    std::int32_t overShapeShadowColor_ = ComposeRGB(240, 240, 240);
    std::int32_t hoverIndex_ = -1;
    bool pressed_ = false;
    Rect hoverRect_;  // left, top, right, bottom in toolbar pixels
    MeasureText measure_;
};

}  // namespace mvr::controls
