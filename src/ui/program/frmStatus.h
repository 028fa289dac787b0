#pragma once
// The borderless progress box of long operations; an export can be stopped with Esc.

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <functional>

namespace mvr {

class frmStatus : public QWidget {
    Q_OBJECT
public:
    explicit frmStatus(QWidget* owner = nullptr);
    QLabel* Label1() { return label1_; }
    QLabel* Label2() { return label2_; }
    // When true, Esc stops the running export.
    bool Esc_CancelsRecording = false;
    // The running flag of the export loop that Esc clears.
    void SetCancelFlag(std::atomic<bool>* running) { running_ = running; }
    // A window without a parent is centred over this one when it shows, so that
    // it stays usable while that window is disabled.
    void SetCentreOver(QWidget* window) { centreOver_ = window; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLabel* label1_;
    QLabel* label2_;
    std::atomic<bool>* running_ = nullptr;
    QPointer<QWidget> centreOver_;
};

}  // namespace mvr
