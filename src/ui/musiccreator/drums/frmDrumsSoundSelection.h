#pragma once
// The drum sound picker ("Sample List"): the drum sounds of notes 27 to 87,
// found by words of their names or by their note number, each played as it is
// selected, and reported with "Set".
//
// The pattern editor opens a new picker for each pick, owned by the main
// window, which takes no input until the picker closes:
//     frmDrumsSoundSelection* w = ShowDrumsSoundSelection(Note);
//     ConnectCommand(w, &frmDrumsSoundSelection::Closed, this, [](int Note) { ... });
// Closed is raised by "Set" only (Enter, a double click on an entry); "Cancel",
// Esc and the close box report nothing. However it closes, the main window gets
// its input and the focus back.

#include <cstdint>

#include "musiccreator/drums/DrumsSoundSelectionLogic.h"
#include "ui/program/UnloadingDialog.h"

class QLineEdit;
class QListWidget;

namespace mvr {

class frmDrumsSoundSelection : public UnloadingDialog {
    Q_OBJECT
public:
    explicit frmDrumsSoundSelection(QWidget* owner);
    ~frmDrumsSoundSelection() override;

    // Appends the used patches of the melodic list (WMode 0) or of the drum
    // kits (any other WMode) after the drum sounds.
    void SetMode(std::int32_t WMode);
    // Selects list entry Entry and plays it; an entry the list lacks changes nothing.
    void SelectEntry(std::int32_t Entry);
    // Selects the entry of a drum note (27 to 87) and plays it.
    void SelectNote(std::int32_t Note);

    const DrumsSoundSelectionLogic& Logic() const { return logic_; }

Q_SIGNALS:
    // The chosen drum note, raised by "Set" just before the window closes.
    void Closed(int Note);

protected:
    void Closing() override;

private:
    std::optional<std::int32_t> Selected() const;
    void Act(DrumPickerAct Act);
    void FillList();

    QListWidget* List1_;
    QLineEdit* Text1_;
    QLineEdit* Text2_;
    DrumsSoundSelectionLogic logic_;
    bool selecting_ = false;  // the selection is being set in code, which plays it itself
};

// A new picker, owned by the main window, with the note's entry selected (and
// played), centred on the main window and shown without waiting; the main
// window takes no input until it closes.
frmDrumsSoundSelection* ShowDrumsSoundSelection(std::int32_t Note);

}  // namespace mvr
