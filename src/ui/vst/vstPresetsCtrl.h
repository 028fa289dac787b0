#pragma once
// The presets bar along the top of every plug-in window: "Preset", a button
// that shows the current preset's name and opens the presets menu (the
// plug-in's own programs under "Default", then the user's preset files of the
// plug-in), a save button that stores the current state under the shown name
// and "Save as..." that stores it under a new one. A preset file is one state
// block of the plug-in in its preset folder, named "<preset>.dat".
//
// The bar is bound once to a loaded plug-in: by its key (a plug-in the user
// loads: the plug-in is switched to program 0) or by the loaded object itself
// (a plug-in loaded from a project, whose saved caption follows). Without a
// preset folder no user preset is listed and nothing is saved.
//
// Its host window places it at the top, 25 pixels high at 96 DPI:
//     auto* bar = new vstPresetsCtrl(this);
//     bar->setGeometry(0, 0, width(), bar->height());
//     bar->SetVstKey(Key);
//     ConnectCommand(bar, &vstPresetsCtrl::ProgramChanged, this, &frmVSTGui::UpdateParamsValues);

#include <QWidget>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace mvr {

class LoadedVSTClass;
class VSTPresetsLogic;

class vstPresetsCtrl : public QWidget {
    Q_OBJECT
public:
    explicit vstPresetsCtrl(QWidget* parent = nullptr);
    ~vstPresetsCtrl() override;

    // The key of the plug-in in the loaded instruments or effects.
    const std::string& VstKey() const;
    // Binds the bar to the loaded plug-in with this key, switches it to its
    // program 0 and builds the programs menu. A key that no loaded plug-in has
    // yet (a plug-in loaded from a project gets its window before it joins the
    // loaded plug-ins) is bound as the plug-in's object when the bar is next
    // used, without a program switch.
    void SetVstKey(const std::string& Key);
    // Binds the bar to a loaded plug-in without switching its program.
    void SetVSTObject(LoadedVSTClass& Object);

    // The name shown on the preset button.
    std::string PresetCaption() const;
    void SetPresetCaption(const std::string& Caption);

    // The bar's controls and its menu, for the windows and tests that drive it.
    QLabel* Label1() const { return Label1_; }
    QPushButton* Command1() const { return Command1_; }
    QPushButton* Command2() const { return Command2_; }
    QPushButton* Command3() const { return Command3_; }
    QMenu* mnuPresetsTOP() const { return mnuPresetsTOP_; }
    // "Default": the plug-in's programs.
    QMenu* mnuDefaultPresets() const { return mnuDefaultPresets_; }
    // The menu's items after "Default" and the separator (visible or hidden).
    QList<QAction*> UserPresetItems() const;

    // Lists the user presets into the menu as the preset button does before it
    // pops the menu up.
    void ListUserPresets();

Q_SIGNALS:
    // The user chose one of the plug-in's own programs.
    void ProgramChanged();

private:
    void BindLate();
    void BuildProgramsMenu();
    void PresetButton();
    void ChooseProgram(int Index);
    void ChooseUserPreset(QAction* Item);
    void Save();
    void SaveAs();

    std::unique_ptr<VSTPresetsLogic> logic_;
    QLabel* Label1_;
    QPushButton* Command1_;
    QPushButton* Command2_;
    QPushButton* Command3_;
    QMenu* mnuPresetsTOP_;
    QMenu* mnuDefaultPresets_;
    QAction* separator_;
};

}  // namespace mvr
