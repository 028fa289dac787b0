#pragma once
// The splash window that covers the start-up and shows the plug-in scan's progress.

#include <QLabel>
#include <QPixmap>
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
    // The picture is painted whether or not the window is enabled: the splash
    // belongs to the main window, which is disabled while it loads, and a
    // picture drawn as disabled would turn grey.
    void paintEvent(QPaintEvent* event) override;

private:
    void OnTimer();

    QPixmap picture_;
    QLabel* version0_;
    QLabel* version1_;
    QLabel* labelVST_;
    QTimer timer1_;
    std::int64_t loadTimeMs_ = 0;
};

// Shows a scan text on the splash window's status label.
void ShowVSTScanStatus(const std::string& text);

}  // namespace mvr
