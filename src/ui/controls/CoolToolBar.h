#pragma once
// The program's image toolbar: up to 17 buttons at fixed pixel positions on a
// vertical two-colour gradient, each an outline with a picture or a short text.
// Pointing highlights a button, pressing shifts it, and releasing over it raises
// ButtonClicked with its index. The slots and the hover logic live in
// CoolToolBarModel; this widget paints the model's elements and keeps the pictures.

#include <QFont>
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>

#include "base/DesignStore.h"
#include "ui/controls/ControlSupport.h"
#include "ui/controls/CoolToolBarModel.h"

namespace mvr::controls {

class CoolToolBar : public QWidget, public ToolBarSlots {
    Q_OBJECT
public:
    static constexpr std::int32_t Const_Max_Buttons = CoolToolBarModel::Const_Max_Buttons;

    explicit CoolToolBar(QWidget* parent = nullptr);

    // Slots (ToolBarSlots).
    void AddButton(std::int32_t Index, std::int32_t X, std::int32_t Y, std::int32_t Width, std::int32_t Height,
                   const std::string& Caption, std::int32_t Special) override;
    bool ButtonIsUsed(std::int32_t Index) const override { return model_.ButtonIsUsed(Index); }
    void GetButtonData(std::int32_t Index, std::int32_t& X, std::int32_t& Y, std::int32_t& Width,
                       std::int32_t& Height, std::string& Caption, std::int32_t& Special) const override {
        model_.GetButtonData(Index, X, Y, Width, Height, Caption, Special);
    }
    void DeleteButton(std::int32_t Index) override;
    void ShowSelectedShape(std::int32_t Index, std::int32_t BorderColor, std::int32_t FillColor);
    // A disabled button is drawn greyed and does not react to the pointer.
    void SetButtonEnabled(std::int32_t Index, bool Enabled);
    bool ButtonEnabled(std::int32_t Index) const { return model_.ButtonEnabled(Index); }
    void Refresh() {}

    // Properties; every write but HighlightedStyle raises PropertyChanged.
    std::int32_t BackColor() const { return backColor_; }
    void SetBackColor(std::int32_t v);
    std::int32_t ForeColor() const { return foreColor_; }
    void SetForeColor(std::int32_t v);
    // Only stored: the toolbar still highlights and clicks; holders test it in their handlers.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    QFont Font() const { return font_; }
    void SetFont(const QFont& f);
    std::int16_t BackStyle() const { return backStyle_; }
    void SetBackStyle(std::int16_t v);
    std::int16_t BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(std::int16_t v);
    std::int32_t BackColor1() const { return model_.BackColor1; }
    void SetBackColor1(std::int32_t v);
    std::int32_t BackColor2() const { return model_.BackColor2; }
    void SetBackColor2(std::int32_t v);
    // Pictures zImg0 to zImg15; an empty image clears the slot.
    QImage zImg(std::int32_t i) const;
    void SetzImg(std::int32_t i, const QImage& picture);
    void SetzImg(std::int32_t i, const ControlPicture& picture);
    std::int32_t ButtonsBorder() const { return model_.ButtonsBorder(); }
    void SetButtonsBorder(std::int32_t v);
    std::int32_t ButtonsShape() const { return model_.ButtonsShape(); }
    void SetButtonsShape(std::int32_t v);
    std::int32_t MouseOver_BorderColor() const { return model_.MouseOver_BorderColor(); }
    void SetMouseOver_BorderColor(std::int32_t v);
    std::int32_t MouseOver_BackColor() const { return model_.MouseOver_BackColor(); }
    void SetMouseOver_BackColor(std::int32_t v);
    std::int32_t OverShapeShadowColor() const { return model_.OverShapeShadowColor(); }
    void SetOverShapeShadowColor(std::int32_t v);
    bool Use2ImgsPerButton() const { return model_.Use2ImgsPerButton; }
    void SetUse2ImgsPerButton(bool v);
    bool HighlightedStyle() const { return model_.HighlightedStyle; }
    void SetHighlightedStyle(bool v) { model_.HighlightedStyle = v; }

    std::int32_t ButtonClicked_MouseButton() const { return model_.ButtonClicked_MouseButton; }

    // The design: the defaults of a toolbar newly placed in a window, reading and writing.
    void InitProperties();
    void ReadProperties(const DesignStore& store);
    void WriteProperties(DesignStore& store) const;

    const CoolToolBarModel& Model() const { return model_; }

Q_SIGNALS:
    void ButtonClicked(std::int32_t Index);
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Changed(const QString& name) { Q_EMIT PropertyChanged(name); }
    void SlotChanged(std::int32_t Index);

    CoolToolBarModel model_;
    std::array<ControlPicture, CoolToolBarModel::kPictures> pictures_;
    std::int32_t backColor_ = 0;
    std::int32_t foreColor_ = 0;
    bool enabled_ = false;
    QFont font_;
    std::int16_t backStyle_ = 0;
    std::int16_t borderStyle_ = 0;
    QFont captionFont_;
};

}  // namespace mvr::controls
