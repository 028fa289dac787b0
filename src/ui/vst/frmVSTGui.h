#pragma once
// The generic parameter window of a plug-in without an editor of its own: the
// presets bar and one row per parameter (its name, its value as the plug-in
// shows it, and a slider). A child window of the main window's frame; the
// user's close hides it, the program's close or the unloading of the plug-in
// closes it.

#include <QMdiSubWindow>
#include <QPointer>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vst/PluginHost.h"

class QLabel;

namespace mvr {
namespace controls {
class CoolHBar;
}
class vstPresetsCtrl;

class frmVSTGui : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit frmVSTGui(QWidget* parent = nullptr);

    // Builds a row per parameter of the plug-in and sets the window's height.
    void SetupGui(vst::PluginHandle VSTHandle);
    // Refreshes the value texts and the sliders of the rows that are still parameters.
    void UpdateParamsValues();

    QWidget* Content() const { return content_; }
    vstPresetsCtrl* PresetsBar() const { return presets_; }
    std::int32_t RowsBuilt() const { return rowsBuilt_; }

    // The presets bar's target and caption.
    void SetPresetsKey(const std::string& Key);
    std::string PresetCaption() const;
    void SetPresetCaption(const std::string& Caption);

    // Closes the window for good (the user's close only hides it).
    void CloseForGood();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Row {
        QLabel* name = nullptr;
        QLabel* value = nullptr;
        controls::CoolHBar* slider = nullptr;
    };
    Row& RowAt(std::int32_t i);
    void SliderChanged(std::int32_t Index, std::int32_t Value);
    void ShowValueText(std::int32_t Index);

    QWidget* content_ = nullptr;
    vstPresetsCtrl* presets_ = nullptr;
    std::vector<Row> rows_;
    std::int32_t rowsBuilt_ = 0;  // rows made for parameters by SetupGui
    vst::PluginHandle handle_ = 0;
    bool closingForGood_ = false;
};

}  // namespace mvr
