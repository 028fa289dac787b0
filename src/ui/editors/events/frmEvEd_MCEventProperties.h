#pragma once
// "Properties" of Music Creator events: the part box of the event's style over
// a copy of its settings block, a chord/note button whose menu offers the chords
// of the song key, and a preview of the part on the channel's output (the box's
// play button). It changes nothing itself: however it closes, it raises
// Closed(CloseMode, Note, ChordType, Block) once, CloseMode 1 after "Set" (or
// Enter), else 0 ("Cancel", Esc, the close box); Block is the box's edited
// block, valid only during the call, and nullptr when no box is shown (then
// only the chord is to be applied).

#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

#include "editors/events/MCEventPropertiesLogic.h"
#include "ui/program/UnloadingDialog.h"
#include "ui/support/MCPartBox.h"

class QLabel;
class QPushButton;
class QWidget;

namespace mvr {

class MCPartPlayer;
class VGetTickCount;

class frmEvEd_MCEventProperties : public UnloadingDialog {
    Q_OBJECT
public:
    explicit frmEvEd_MCEventProperties(QWidget* owner = nullptr);
    ~frmEvEd_MCEventProperties() override;

    // Set by the opener before Set_Properties.
    std::int32_t& ChannelI;
    // Shows the box of the style over the block and the chord on the button.
    void Set_Properties(std::int32_t StyleN, std::int32_t Note, std::int32_t ChordType, const MCCtrlBlock& Block);
    void LoadChordsInKey() { logic_.LoadChordsInKey(); }
    // The chord/note button: its menu at the pointer (or at At); the choice is applied.
    void Command1_Click();
    void PopupChordMenu(const QPoint& At);
    void ApplyChord(std::int32_t Note, std::int32_t ChordType);
    // The box's play button: a new preview from beat 0 (a running one ends first).
    void StartPreview();
    void PlayTimer_Timer();

    const MCEventPropertiesLogic& Logic() const { return logic_; }
    MCPartBox* PartBox() const { return box_; }
    QPushButton* Command1() const { return command1_; }
    QPushButton* Command2() const { return command2_; }
    QPushButton* Command3() const { return command3_; }
    QWidget* Picture1() const { return picture1_; }
    QTimer* PlayTimer() { return &playTimer_; }
    // Where the preview's clock reads its milliseconds (unset: the program's clock).
    std::function<std::int64_t()> PreviewMs;

Q_SIGNALS:
    void Closed(std::int32_t CloseMode, std::int32_t Note, std::int32_t ChordType, const MCCtrlBlock* Block);

protected:
    void Closing() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EndPreview();

    MCEventPropertiesLogic logic_;
    QLabel* label1_;
    QPushButton* command1_;
    QWidget* picture1_;
    QPushButton* command2_;
    QPushButton* command3_;
    MCPartBox* box_ = nullptr;
    QTimer playTimer_;
    std::unique_ptr<MCPartPlayer> previewPlayer_;
    std::unique_ptr<VGetTickCount> previewClock_;
    PartBoxTipRelay tipRelay_;  // hands the area's tooltip events to the box
};

}  // namespace mvr
