#pragma once
// The new-channel wizard: lists the channel templates, shows each one's
// information page, lets the user name the new channel and set its patch, pan
// and volume, and gives a template a test run on the PC keyboard. In its
// properties mode it re-applies a template's keyboard layout to an existing
// channel and edits that channel's name, pan, volume and patch. The wizard
// fills LoadedChannelTemplate and raises Closed; the main window's handler
// creates or changes the channel.

#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "program/ChannelWizardLogic.h"
#include "ui/program/UnloadingDialog.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;
class QTextBrowser;

namespace mvr {

class frmChannelWizard : public UnloadingDialog {
    Q_OBJECT
public:
    // Reads the templates of "<templates>\channels" for the given opening (the
    // properties mode's presets come with it) and, when adding, selects the first.
    frmChannelWizard(QWidget* owner, WizardConfig Config = {});
    ~frmChannelWizard() override;

    // The properties mode's values from the channel: shown, but the template's
    // markers stay, so that only what the user changes is applied.
    void FillFromChannel(const std::string& Name, std::int32_t Pan, std::int32_t VolumePercent,
                         const std::string& PatchName);

    // The patch picker's choice (-1: none); the wizard takes input again.
    void frmPatchSelObj_PatchSelected(std::int32_t PatchIndex);
    // Opens a patch picker in place of the wizard's own, in drum mode or not, on
    // an entry; it answers through frmPatchSelObj_PatchSelected (unset: the
    // wizard's own picker opens).
    static std::function<void(frmChannelWizard* Wizard, bool Drums, std::int32_t Preselect)>& PatchPickerOpener();

    // The edited channel in properties mode (a test run takes its sound from it).
    std::int32_t EditedChannelID = Const_NoValue;
    std::int32_t ExitMode() const { return exitMode_; }
    const ChannelWizardLogic& Logic() const { return logic_; }
    ChannelWizardTestRun& TestRun() { return *testRun_; }
    QTimer* TestTimer() { return &testTimer_; }
    bool TestRunning() const;

Q_SIGNALS:
    // Once, as the wizard unloads: 1 after "Add"/"Set", else 0.
    void Closed(int ExitMode);

protected:
    void Closing() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void List1_Click();
    void HScroll1_Change();
    void HScroll2_Change();
    void Text1_Edited();
    void Text2_Edited();
    void Text3_Change();
    void Command1_Click();
    void Command3_Click();
    void Command4_Click();
    void RecTestObj_RecStopped();
    void TestTimer_Timer();
    void TakeTypedValues();
    void ReleaseFallbackKeys();

    ChannelWizardLogic logic_;
    std::unique_ptr<ChannelWizardTestRun> testRun_;
    WizardKeyboardState keyboard_;
    QTimer testTimer_;
    std::int32_t exitMode_ = 0;
    bool panTextEditing_ = false;
    bool volTextEditing_ = false;
    bool panTyped_ = false;
    bool volTyped_ = false;
    // Set while values come from the edited channel rather than from the user.
    bool filling_ = false;
    std::set<std::int32_t> fallbackDown_;

    QWidget* body_;
    QListWidget* list1_;
    QLineEdit* text1_;
    QLineEdit* text2_;
    QLineEdit* text3_;
    QLineEdit* text4_;
    QScrollBar* hscroll1_;
    QScrollBar* hscroll2_;
    QTextBrowser* webBrowser1_;
    QPushButton* command1_;
    QPushButton* command2_;
    QPushButton* command3_;
    QPushButton* command4_;
    QPushButton* command5_;
};

// The main window's ways into the wizard: adding a channel, and the properties
// mode for the channel in use with that ID. Each opens a new wizard over the
// main windows, which take no input until it closes.
frmChannelWizard* ShowAddChannelTemplate();
frmChannelWizard* ShowAddChannelTemplate_AsProperties(std::int32_t ChannelID);
// The wizard's result: the main windows take input again, then the channel is
// added or changed.
void frmChannelWizardObj_Closed(std::int32_t ExitMode);
// The channel the open wizard edits, Const_NoValue when it adds one.
std::int32_t WizardChannelID();

}  // namespace mvr
