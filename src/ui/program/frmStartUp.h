#pragma once
// The splash window that covers the start-up and shows the plug-in scan's progress.

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdint>

namespace mvr {

inline constexpr const char* kVersionText = "Version: 2.5.1";

class frmStartUp : public QWidget {
    Q_OBJECT
public:
    explicit frmStartUp(QWidget* owner = nullptr);
    ~frmStartUp() override;
    // The splash of this run, or nullptr once it has closed.
    static frmStartUp* Instance();

    QTimer* Timer1() { return &timer1_; }
    QLabel* LabelVST() { return labelVST_; }
    QLabel* VersionLabel(int i) { return i == 0 ? version0_ : version1_; }
    std::int64_t LoadTimeMs() const { return loadTimeMs_; }
    // Makes the main window the owner, keeping it above that window.
    void SetOwner(QWidget* owner);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnTimer();

    QLabel* picture_;
    QLabel* version0_;
    QLabel* version1_;
    QLabel* labelVST_;
    QTimer timer1_;
    std::int64_t loadTimeMs_ = 0;
};

// Shows a scan text on the splash window's status label.
void ShowVSTScanStatus(const std::string& text);

}  // namespace mvr
