#pragma once
// The channel properties panel: the tool window inside the main frame that
// shows and edits the selected channel. Its tabs: "Properties" (name, patch,
// intensity, pan, output, volume, solo, mute, template), " Fx " (the five
// effects of the channel's effect slot), "Fx (VST)" (the plug-in chain) and
// "Tools" (clone, align). Its edits go to the dispatcher, whose notifications
// set the controls; a cover page "No channel selected." lies over the pages
// while no channel is shown. The user's close hides it.

#include <QMdiSubWindow>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>

#include "model/ViewInterfaces.h"
#include "program/ChannelPropertiesLogic.h"

class QLabel;
class QLineEdit;
class QMdiArea;
class QTreeWidget;

namespace mvr {

class frmMidiOutChannelSelect;

namespace controls {
class CoolCheckBut;
class CoolHBar;
class CoolTab;
class NHScrollbar;
class wbButton;
}  // namespace controls

class frmChannelProperties : public QMdiSubWindow, public ChannelPropertiesView {
    Q_OBJECT
public:
    explicit frmChannelProperties(QWidget* parent = nullptr);
    ~frmChannelProperties() override;

    // ChannelPropertiesView
    void ShowPanel() override;
    void ChannelDeleted(std::int32_t ChannelID) override;
    void PatchChanged(std::int32_t ChannelID, std::int32_t NewPatch) override;
    void IntensityChanged(std::int32_t ChannelID, std::int32_t NewValue) override;
    void VolumeChanged(std::int32_t ChannelID, std::int32_t NewVolume) override;
    void PanChanged(std::int32_t ChannelID, std::int32_t NewPan) override;
    void NameChanged(std::int32_t ChannelID, const std::string& NewName) override;
    void SoloChanged(std::int32_t ChannelID, bool Solo) override;
    void MuteChanged(std::int32_t ChannelID, bool Muted) override;
    void OutputChannel_Changed(std::int32_t ChannelID, std::int32_t NewValue) override;
    void UpdateChannelProperties() override;
    void UpdateFX(std::int32_t ChannelID) override;
    void UpdateVSTDsp(std::int32_t ChannelID) override;
    void UnselectChannel() override;
    void wbButton1_Click() override;
    void wbButton3_Click() override;
    void wbButton6_Click(std::int32_t Index) override;

    // The output picker's choice for the shown channel.
    void OutputPicked(std::int32_t Index);
    // The controls a run switches off while it lasts: the VST effects' "Add"
    // and "Remove".
    void SetRunControlsEnabled(bool Enabled);

    // "Set template...": the new-channel wizard in its properties mode, which
    // the main window installs.
    std::function<void(std::int32_t ChannelID)> OpenTemplateWizard;
    // The output picker the "Output:" button opened last (while it is open).
    frmMidiOutChannelSelect* OutputPicker() const;

    ChannelPropertiesLogic& Logic() { return logic_; }
    std::int32_t CurrentTab() const { return currentTab_; }
    // The content under the title bar.
    QWidget* Content() const { return content_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPropertiesPage(QWidget* page);
    void BuildFxPage(QWidget* page);
    void BuildVstPage(QWidget* page);
    void BuildToolsPage(QWidget* page);
    void TabSelected(std::int32_t Index);
    void Unselect();
    bool Shown(std::int32_t ChannelID) const { return ChannelID == CurrentChannelID && ChannelID != Const_NoValue; }
    std::string SelectedVstKey() const;
    void SelectVstKey(const std::string& ItemKey);

    ChannelPropertiesLogic logic_;
    std::int32_t currentTab_ = 0;
    bool fillingVst_ = false;
    QPointer<frmMidiOutChannelSelect> frmMidiOutChannelSelectI_;

    QWidget* content_;
    controls::CoolTab* tab_;
    controls::wbButton* help_;
    QLabel* cover_;
    std::array<QWidget*, 4> pages_{};
    // Properties
    QLineEdit* name_;
    controls::wbButton* patch_;
    controls::CoolHBar* intensity_;
    controls::NHScrollbar* pan_;
    controls::wbButton* output_;
    controls::CoolHBar* volume_;
    controls::CoolCheckBut* solo_;
    controls::CoolCheckBut* mute_;
    controls::wbButton* template_;
    // Fx
    std::array<controls::CoolCheckBut*, 5> fx_{};
    std::array<controls::wbButton*, 5> fxSetup_{};
    // Fx (VST)
    QTreeWidget* vstList_;
    controls::wbButton* vstAdd_;
    controls::wbButton* vstRemove_;
    QLabel* vstNote_;
    // Tools
    controls::CoolCheckBut* cloneEvents_;
    std::array<controls::CoolCheckBut*, 3> grid_{};
};

// Makes the panel in the main frame, hidden, and installs it as the program's
// properties panel.
frmChannelProperties* InstallChannelPropertiesWindow(QMdiArea* Frame);
// The start-up's placing: the frame's bottom-left corner.
void ArrangeChannelPropertiesWindow(QMdiArea* Frame);

}  // namespace mvr
