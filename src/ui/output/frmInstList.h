#pragma once
// The SoundFont list dialog: the project's current SoundFont list, or the default
// list for new projects (DefaultList_mode). Lists each file by its title, marks
// those also in the default list, shows the presets of the selected file and
// plays a test note of one, adds, removes and reorders files, and imports and
// exports list files.

#include <QTimer>
#include <cstdint>
#include <string>
#include <vector>

#include "output/SoundFontListEdit.h"
#include "ui/program/UnloadingDialog.h"

class QLabel;
class QListWidget;
class QMenu;
class QPushButton;

namespace mvr {

class frmInstList : public UnloadingDialog {
    Q_OBJECT
public:
    explicit frmInstList(QWidget* owner);
    ~frmInstList() override;

    // Set by the caller before showing: the window edits the default list.
    bool DefaultList_mode = false;

    const SoundFontListEdit& List() const { return list_; }
    std::int32_t PresetCount() const { return presetCount_; }
    std::uint32_t TestStream() const { return testStream_; }
    std::uint32_t TestFont() const { return testFont_; }
    std::int32_t TimerKey() const { return timerKey_; }
    QMenu* OptionsMenu() const { return mnuOptions_; }

    // The pop-up menu's two entries.
    void ImportList();
    void ExportList();

Q_SIGNALS:
    // When the window unloads.
    void Closed();

protected:
    void Closing() override;

private:
    void FillFileList();
    void FileSelected();
    void Test(std::int32_t Key);
    void FreeTestSound();
    void EndTestNote();
    void Add();
    void Remove();
    void Move(bool up);
    void Ok();

    QListWidget* List1_;
    QListWidget* List2_;
    QLabel* pathLabel_;
    QMenu* mnuOptions_;
    QTimer timer_;

    SoundFontListEdit list_;
    std::int32_t presetCount_ = -1;
    std::vector<std::string> presetNames_;
    std::vector<std::uint8_t> presetPrograms_;
    std::vector<std::uint8_t> presetBanks_;
    std::vector<bool> presetDrums_;
    std::uint32_t testStream_ = 0;
    std::uint32_t testFont_ = 0;
    std::string lastTested_;
    std::int32_t timerKey_ = 40;
    bool moving_ = false;
};

// The Project menu's "SoundFont list": the dialog for the project's list, owned
// by the main window, which takes no input until it closes.
frmInstList* ShowSoundFontListDialog();

}  // namespace mvr
