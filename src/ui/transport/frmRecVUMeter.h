#pragma once
// The recording level window: the input level of an audio recording as a row of
// bars from green to orange, and a "Stop" button. The recording shows it and
// feeds it; closing it in any way (the button, Esc, its close box) stops the
// recording. One window for the program's whole run.

#include <QWidget>
#include <cstdint>

#include "transport/RunServices.h"
#include "transport/LevelMeterLogic.h"
#include "ui/controls/VirtualDC.h"

class QLabel;
class QPushButton;

namespace mvr {

class frmRecVUMeter : public QWidget, public RecordingLevelView {
    Q_OBJECT
public:
    explicit frmRecVUMeter(QWidget* owner);
    ~frmRecVUMeter() override;

    // RecordingLevelView
    void ShowFor(const std::string& Caption) override;
    void HideView() override;
    void SetMaxValue(std::int32_t MaxValue) override { logic_.MaxValue = MaxValue; }
    void UpdateView(std::int32_t Curvalue, std::int32_t ShowValue) override;

    std::int32_t MaxValue() const { return logic_.MaxValue; }
    const LevelMeterLogic& Logic() const { return logic_; }
    QWidget* Picture1() const { return picture_; }
    QLabel* Label1() const { return label1_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The bar picture's surface, made anew for its size.
    void PictureResized();

    LevelMeterLogic logic_;
    controls::VirtualDC surface_;
    QWidget* picture_;
    QLabel* label1_;
    QPushButton* command1_;
};

}  // namespace mvr
