#pragma once
// The recording keyboard display, "Piano layout (Rec)": a six-octave piano whose
// sounding keys are coloured, and optionally a staff of the sounding notes. It
// serves a recording, practice or test run (RecMode: it holds the focus,
// swallows every key, carries the keyboard when the keyboard library is not
// available, and ends the run when the user closes it) or only shows a playback.
// One window for the program's whole run; the run shows and unloads it.

#include <QWidget>
#include <cstdint>
#include <set>

#include "input/RecPianoLayoutLogic.h"
#include "transport/RunServices.h"

class QCheckBox;
class QLabel;

namespace mvr {

class frmREC_PianoLayout : public QWidget, public RecordingKeyboardView {
    Q_OBJECT
public:
    explicit frmREC_PianoLayout(QWidget* owner);
    ~frmREC_PianoLayout() override;

    bool RecMode = false;

    // RecordingKeyboardView
    void ShowFor(const std::string& Caption, const std::string& StopText) override;
    void Unload() override;
    void ShowNote(std::int32_t NoteN) override;
    void HideNote(std::int32_t NoteN) override;

    const RecPianoLayoutLogic& Logic() const { return logic_; }
    QWidget* Piano() const { return piano_; }
    QWidget* Staff() const { return staff_; }
    QCheckBox* ViewStaff() const { return check1_; }
    QLabel* StopText() const { return label1_; }

    // The Windows virtual-key code of a Qt key as the fallback table knows the
    // keys (Esc, F1..F12, digits, letters); 0 for any other.
    static std::int32_t VirtualKeyOf(int QtKey);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Check1_Click();
    // The fallback keys this window set down are let go (the focus went elsewhere).
    void ReleaseFallbackKeys();
    bool HandleKey(QKeyEvent* event, bool down);

    RecPianoLayoutLogic logic_;
    QWidget* piano_;
    QWidget* staff_;
    QCheckBox* check1_;
    QLabel* label1_;
    std::set<std::int32_t> fallbackDown_;
    bool unloading_ = false;
};

}  // namespace mvr
