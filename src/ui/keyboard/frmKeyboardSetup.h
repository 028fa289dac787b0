#pragma once
// "Keyboard": the tool window in which the user sees and edits the key map. A
// drawn PC keyboard shows one pair of labels per playable key (its name, and
// what it plays in the colour of the key's kind); a right click chooses a key's
// function, a double click edits it (the piano layout window for a note key,
// the QChord dialog for a QChord key, the chord popup for a style key). Above
// the keyboard the layout ("Preset:") controls load, save and delete layouts,
// "Practice" starts a practice run and "Save as template" writes a channel
// template; beside it the style panel of the current channel's style (clean
// guitar, distorted guitar, bass) sets how its style keys play and previews it.
//
// One window for the program's whole run: the main window creates it at
// start-up and shows and hides it from its Windows menu; the user's close hides
// it. It installs itself as the key-map views of the layouts, the poller's key
// labels and the channel messages, as the style-key generator of the runs and
// as the owner of the practice timer.

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Utilities.h"
#include "input/InputHandler.h"
#include "input/KeyboardLayouts.h"
#include "input/StyleKeys.h"
#include "ui/input/frmPianoLayout.h"
#include "ui/input/frmQChordConfig.h"
#include "model/ViewInterfaces.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QMainWindow;
class QMdiArea;
class QPushButton;

namespace mvr {

namespace controls {
class wbButton;
}

class frmKeyboardSetup : public QWidget,
                         public KeyLabelView,
                         public KeyboardLayoutView,
                         public KeyboardSetupView {
    Q_OBJECT
public:
    explicit frmKeyboardSetup(QWidget* parent = nullptr);
    ~frmKeyboardSetup() override;

    // The style panel shown: 1 clean guitar, 2 distorted guitar, 3 bass; any
    // other style has none.
    std::int32_t mode = 0;
    // The key last right-clicked or double-clicked, and the mouse button last
    // released on a key label (2 the right one).
    std::int32_t SelectedKeyN = 0;
    std::int16_t LastMouseButton = 0;

    // KeyboardLayoutView
    void UpdateLayout() override;
    void ShowLayoutList(const std::vector<std::string>& Names) override;
    void SelectLayoutEntry(const std::string& Name) override;
    std::int32_t StyleMode() const override { return mode; }
    ChannelStyleSettings StylePanelSettings() const override;
    // KeyLabelView
    std::int32_t LabelCount() const override { return kKeyLabels; }
    std::string LabelCaption(std::int32_t Index) const override;
    std::string LabelTag(std::int32_t Index) const override;
    void ShowKeyMark(std::int32_t Index) override;
    void HideKeyMark(std::int32_t Index) override;
    // KeyboardSetupView
    void UpdateChannelStyle(std::int32_t StyleN, std::int32_t ChannelID, bool IncludeExtraChannels) override;
    void SaveStyleSettings(std::int32_t ChannelID) override;
    std::string CurSettingsFile() const override { return mvr::CurSettingsFile; }
    void LoadKeyboardSettings(const std::string& FileName) override;

    // Every style key takes the shown panel's settings.
    void GenerateMCEventsData();
    // The style panel's values (lists without a selection count as their first entry).
    StylePanelValues PanelValues() const;

    // The buttons.
    void wbButton1_Click();  // "Load"
    void wbButton2_Click();  // "Save"
    void wbButton3_Click();  // "Delete"
    void wbButton4_Click();  // "Practice"
    void wbButton5_Click();  // "?"
    void Command3_Click();   // "Save as template"
    void Command1_Click();   // "...": the pick-pattern chooser
    void Command2_Click();   // the style panels' play button: the preview
    // The timers' ticks.
    void PracticeModeTimer_Timer();
    void MCPlayTimer_Timer();

    // The user's acts on a key label (index of Label2 / Label4).
    void KeyLabel_Click(std::int32_t Index, Qt::MouseButton Button, const QPoint& At);
    void KeyLabel_DblClick(std::int32_t Index, const QPoint& At);

    // For the tests and the main window.
    QLabel* Label2(std::int32_t Index) const { return label2_[static_cast<std::size_t>(Index)]; }
    QLabel* Label4(std::int32_t Index) const { return label4_[static_cast<std::size_t>(Index)]; }
    QFrame* Shape2(std::int32_t Index) const { return shape2_[static_cast<std::size_t>(Index)]; }
    QComboBox* Combo1() const { return combo1_; }
    QWidget* Picture3() const { return picture3_; }
    QWidget* StylePicture(std::int32_t Index) const { return stylePicture_[static_cast<std::size_t>(Index)]; }
    QTimer* PracticeModeTimer() { return &practiceModeTimer_; }
    QTimer* MCPlayTimer() { return &mcPlayTimer_; }
    frmPianoLayout* PianoLayoutObj() const { return pianoLayoutObj_; }
    frmQChordConfig* QChordConfigObj() const { return frmQChordConfigOBJ_; }
    const StylePreview& Preview() const { return preview_; }
    // The window's frame: the MDI window around it, or itself.
    QWidget* Frame();
    // Places the frame in the main window's client area with its right edge at
    // Right and its bottom at Bottom (held inside the area), the window whole
    // where the room allows: the frame reaches left no further than the
    // channel properties panel beside it, and the area's left edge; where that
    // leaves less room than the window needs, the frame is narrower and the
    // window scrolls sideways in it, its left part ("Preset:", the first keys)
    // in view.
    void FitFrame(int Right, int Bottom);

    static constexpr std::int32_t kKeyLabels = 51;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildKeyboard();
    void BuildPresetRow();
    void BuildStylePanels();
    void OurMsgClass_MsgReceived(std::int32_t Par1, std::int32_t Par2, const std::string& Par3);
    void PianoLayoutObj_Closed(std::int32_t ExitValue, std::int32_t VariableOctave);
    void frmQChordConfigOBJ_Closed(std::int32_t ExitValue);
    void ShowFunctionMenu(const QPoint& At);
    void ShowStyleChordMenu(const QPoint& At);
    void OpenNoteEditor();
    void OpenQChordEditor();
    void DisableMainWindow();
    void EnableMainWindow();
    // The width of the window for the panel shown, keeping the keyboard in place.
    void PlaceStylePanel(bool HasPanel);
    void SelectFirstEntries() const;

    std::array<QLabel*, kKeyLabels> label2_{};
    std::array<QLabel*, kKeyLabels> label4_{};
    std::array<QFrame*, kKeyLabels> shape2_{};
    QWidget* picture3_ = nullptr;
    QLabel* image1_ = nullptr;
    QComboBox* combo1_ = nullptr;
    std::array<controls::wbButton*, 5> wbButton_{};
    QPushButton* command3_ = nullptr;
    QLabel* label3_ = nullptr;
    std::array<QWidget*, 4> stylePicture_{};
    // Clean guitar.
    QLineEdit* text1_ = nullptr;
    QComboBox* combo6_ = nullptr;
    QCheckBox* check1_ = nullptr;
    QCheckBox* check2_ = nullptr;
    std::int32_t check2Tag_ = 0;
    // Distorted guitar.
    QComboBox* combo4_ = nullptr;
    QComboBox* combo5_ = nullptr;
    // Bass.
    QComboBox* combo2_ = nullptr;
    QComboBox* combo3_ = nullptr;

    EventRaiserClass OurMsgClass;
    QPointer<frmPianoLayout> pianoLayoutObj_;
    QPointer<frmQChordConfig> frmQChordConfigOBJ_;
    QTimer practiceModeTimer_;
    QTimer mcPlayTimer_;
    StylePreview preview_;
};

// Creates the keyboard window in the main window's frame, hidden, with the
// Windows menu's "Keyboard setup" item that shows and hides it; the main window
// calls it before its start-up continuation. ArrangeKeyboardSetupWindow places
// it in the frame's bottom-right corner and shows it; it returns the window's
// top in the frame, under which no other tool window goes (the frame's height
// when there is no keyboard window).
frmKeyboardSetup* InstallKeyboardSetupWindow(QMainWindow* Main, QMdiArea* Frame);
int ArrangeKeyboardSetupWindow(QMdiArea* Frame);

}  // namespace mvr
