#pragma once
// A row of drawn tabs over a vertical colour gradient that reports which tab the
// user clicks; the owner shows the page that belongs to it. The tabs come from one
// string, "flag;caption;flag;caption...", a flag of -1 making a tab 8 pixels wide
// per character of its caption and any other flag giving its width in pixels.

#include <QWidget>
#include <cstdint>
#include <vector>

#include "base/DesignStore.h"
#include "ui/controls/ControlsLogic.h"

namespace mvr::controls {

class CoolTab : public QWidget {
    Q_OBJECT
public:
    explicit CoolTab(QWidget* parent = nullptr);

    std::int32_t SelectedColor1() const { return colours_[0]; }
    void SetSelectedColor1(std::int32_t v) { SetColour(0, v); }
    std::int32_t SelectedColor2() const { return colours_[1]; }
    void SetSelectedColor2(std::int32_t v) { SetColour(1, v); }
    std::int32_t UnselectedColor1() const { return colours_[2]; }
    void SetUnselectedColor1(std::int32_t v) { SetColour(2, v); }
    std::int32_t UnselectedColor2() const { return colours_[3]; }
    void SetUnselectedColor2(std::int32_t v) { SetColour(3, v); }
    std::int32_t BorderColor1() const { return colours_[4]; }
    void SetBorderColor1(std::int32_t v) { SetColour(4, v); }
    std::int32_t BorderColor2() const { return colours_[5]; }
    void SetBorderColor2(std::int32_t v) { SetColour(5, v); }
    std::int32_t BorderColor3() const { return colours_[6]; }
    void SetBorderColor3(std::int32_t v) { SetColour(6, v); }
    QString Tabs() const { return tabsText_; }
    void SetTabs(const QString& tabs);

    void InitProperties();
    void ReadProperties(const DesignStore& store);
    void WriteProperties(DesignStore& store) const;

    std::int32_t SelectedIndex() const { return selected_; }
    const std::vector<tabs::Tab>& TabList() const { return tabs_; }
    std::vector<tabs::TabBox> TabBoxes() const { return tabs::Layout(tabs_); }

Q_SIGNALS:
    void TabSelected(std::int32_t TabI);
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static constexpr const char* kColourNames[7] = {"SelectedColor1", "SelectedColor2", "UnselectedColor1",
                                                    "UnselectedColor2", "BorderColor1", "BorderColor2",
                                                    "BorderColor3"};
    static constexpr std::int32_t kColourDefaults[7] = {0xC0E0E0, 0xE0E0E0, 0xE0E0E0, 0xE0D0D0, 0, 0, 0};
    void SetColour(int which, std::int32_t v);
    void Select(std::int32_t k);
    // The caption under x, y (later tabs lie over earlier ones), or -1.
    std::int32_t CaptionAt(std::int32_t x, std::int32_t y) const;

    std::int32_t colours_[7];
    QString tabsText_ = "-1;Tab 1";
    std::vector<tabs::Tab> tabs_;
    std::int32_t selected_ = 0;
    std::int32_t lastReleaseX_ = 0;
    // What the left button went down on: a caption's tab index, or -1 for the surface.
    std::int32_t pressedCaption_ = -1;
    bool leftDown_ = false;
};

}  // namespace mvr::controls
