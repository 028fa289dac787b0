#pragma once
// The drum pattern editor ("Pattern Editor"): one bar of six rows of hits in
// the drawn grid, the pattern's file name with the list of saved patterns, the
// six row sounds, the five optional groups' titles and check boxes, the snapping
// of dragged hits, and the looping preview at a chosen tempo.
//
// The drums part box opens the one window of the run as
//     frmDrumsPatEd* w = ShowDrumsPatEd(MusicCreatorWindow);
//     w->SetPatternName(Name); w->LoadFile(-1);     // or w->InitNewFile();
// The preview runs on a 1 ms timer; Stop and closing the window end it.

#include <array>
#include <cstdint>
#include <string>

#include <QTimer>
#include <QWidget>

#include "musiccreator/drums/DrumPatternEditorLogic.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace mvr {

class DrumsEdCtrl;
class frmDrumsSoundSelection;
namespace controls {
class CoolToolBar;
class wbButton;
}  // namespace controls

class frmDrumsPatEd : public QWidget {
    Q_OBJECT
public:
    // `Clock` (milliseconds) and `Send` default to the system clock and Midi_NoteOn.
    explicit frmDrumsPatEd(QWidget* Owner, DrumPatternEditorLogic::Clock Clock = {},
                           DrumPatternEditorLogic::NoteSender Send = {});
    ~frmDrumsPatEd() override;

    // What the drums part box calls.
    void SetPatternName(const std::string& Name);
    bool LoadFile(std::int32_t SelectFile = -1);
    void InitNewFile();
    bool SaveFile();
    // The toolbar's Play and Stop.
    void Play();
    void Stop();

    const DrumPatternEditorLogic& Logic() const { return logic_; }
    DrumsEdCtrl* Grid() const { return grid_; }
    // The picker of the last pick (null when none is open).
    frmDrumsSoundSelection* SoundPicker() const;

protected:
    void closeEvent(QCloseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BuildControls();
    void ToolbarClicked(std::int32_t Index);
    void Tick();
    void PickRowSound(std::int32_t Row, bool SelectCurrent);
    // The logic's values into the controls.
    void ShowState();
    // The group titles' boxes as wide as their widest title needs (the design's
    // width at least, kWidestTitleBox at most), the check boxes after them and
    // the window's right edge after those.
    void FitTitleBoxes();
    // The check boxes after the group titles' boxes, TitleGrow wider than the
    // design's, and the window's right edge after them, the design's gap from
    // their titles clear of the squares on either side.
    void PlaceGroupChecks(int TitleGrow);

    DrumsEdCtrl* grid_;
    DrumPatternEditorLogic logic_;
    QComboBox* Combo1_ = nullptr;
    controls::CoolToolBar* toolbar_ = nullptr;
    QLineEdit* Text3_ = nullptr;
    std::array<controls::wbButton*, 2> tempoButtons_{};
    std::array<QPushButton*, kDrumRows> Command1_{};
    std::array<QLineEdit*, kDrumRows> Text2_{};
    std::array<QLineEdit*, kDrumOptionalGroups> Text4_{};
    std::array<QCheckBox*, kDrumOptionalGroups> Check1_{};
    std::array<QRadioButton*, 5> Option1_{};  // indexes 0, 1 and 4
    QTimer previewTimer_;
    frmDrumsSoundSelection* picker_ = nullptr;
    bool showing_ = false;  // the controls are being set from the logic
    int nameGrow_ = 0;      // how much wider than the design's the rows' name boxes are
    QWidget* line1_ = nullptr;  // the grey line under the top bar, across the window
};

// The run's one editor window, made the first time (owned by Owner), shown
// without waiting, centred on its owner when first shown.
frmDrumsPatEd* ShowDrumsPatEd(QWidget* Owner);

}  // namespace mvr
