#pragma once
// The editor holder window of a plug-in with an editor of its own: the presets
// bar on top and, below it, the editor area Picture1, a native child window
// into which the plug-in's editor is embedded (X11 only: on other platforms the
// area stays empty). A child window of the main window's frame; the user's close
// hides it, the program's close or the unloading of the plug-in closes it.

#include <QMdiSubWindow>
#include <cstdint>
#include <string>

#include "platform/vst/PluginHost.h"

namespace mvr {

class vstPresetsCtrl;

class frmVSTHolder : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit frmVSTHolder(QWidget* parent = nullptr);
    ~frmVSTHolder() override;

    QWidget* Content() const { return content_; }
    vstPresetsCtrl* PresetsBar() const { return presets_; }
    QWidget* Picture1() const { return picture1_; }
    int PresetsBarHeight() const;

    // Makes the inner area hold an editor of Width x Height pixels under the bar.
    void SizeForEditor(std::int32_t Width, std::int32_t Height);
    // Embeds the plug-in's editor into Picture1; its requests to be resized
    // resize the window. False when the editor does not open (or the window
    // system has no native windows to embed into).
    bool EmbedEditor(vst::PluginHandle VSTHandle);

    void SetPresetsKey(const std::string& Key);
    std::string PresetCaption() const;
    void SetPresetCaption(const std::string& Caption);

    // Closes the editor, then the window for good (the user's close only hides it).
    void CloseForGood();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CloseEditor();
    void FitPicture();

    QWidget* content_ = nullptr;
    vstPresetsCtrl* presets_ = nullptr;
    QWidget* picture1_ = nullptr;
    vst::PluginHandle editor_ = 0;
    bool closingForGood_ = false;
};

}  // namespace mvr
