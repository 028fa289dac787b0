/*
 * Runs the channel wizard, a dialog that either adds a channel from a template or, in its
 * properties mode, edits an existing one. What the user picks is gathered in the shared
 * LoadedChannelTemplate: choosing a list row fills the controls, and the controls' change handlers
 * write their values back into it. A test run and the patch picker both disable the body while
 * they are active, and their end handlers enable it again. Closing ends the run, restores the
 * keyboard set-up where needed and emits Closed, which leads through frmChannelWizardObj_Closed to
 * ApplyChannelWizardResult.
 */
#include "ui/channels/frmChannelWizard.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <algorithm>
#include <utility>

#include "base/AppPaths_Class.h"
#include "base/TextRoutines.h"
#include "input/InputHandler.h"
#include "input/KeyboardClass.h"
#include "input/KeyboardLayouts.h"
#include "model/ViewInterfaces.h"
#include "output/GCM_Midi.h"
#include "platform/files/PathUtil.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Ui.h"
#include "ui/channels/frmPatchSelectionWin.h"
#include "ui/input/frmREC_PianoLayout.h"
#include "ui/program/ChoiceList.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/KeyPreview.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {
namespace {

// The channel the open wizard edits. It is Const_NoValue while the wizard adds a channel, and
// again from the moment a closed wizard's result is about to be applied.
std::int32_t gWizardChannelID = Const_NoValue;

QLabel* NamedLabel(QWidget* parent, const char* name, const char* caption, int x, int y, int w = 80) {
    auto* l = new QLabel(QString::fromLatin1(caption), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, 16);
    return l;
}

QPushButton* NamedButton(QWidget* parent, const char* name, const char* caption, int x, int y, int w, int h) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, y, w, h);
    // With auto-default on, a focused button in a dialog would take Enter for itself; here Enter
    // belongs to the key preview, which runs "Add".
    b->setAutoDefault(false);
    return b;
}

// The pan and volume bars are short beside their value boxes: the style's
// thumb, a third of the bar or more, would leave it a few pixels to travel and
// look alike at every value. Their thumb is narrow, so its place shows the value.
class ValueBarStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_ScrollBarSliderMin) return kThumbWidth;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    static constexpr int kThumbWidth = 8;
};

// The templates' folder: "channels" in the templates folder; empty when the
// paths file names none (the lookup has said so).
std::string ChannelTemplatesFolder() {
    try {
        return fs::Join(AppPaths().GetPath("templates"), "channels");
    } catch (const PathLookupError&) {
        // A failed path lookup becomes an empty folder name, on which the constructor skips
        // LoadTemplates; other exceptions go on to the caller.
        return {};
    }
}

}  // namespace

// Builds the controls first, then connects them, then loads the templates. The order matters at
// the end: selecting the first row fires List1_Click, which needs the controls, the connections
// and the logic's rows in place. The properties mode gets its values afterwards, through
// FillFromChannel.
frmChannelWizard::frmChannelWizard(QWidget* owner, WizardConfig Config) : UnloadingDialog(owner), logic_(Config) {
    setObjectName(QStringLiteral("frmChannelWizard"));
    setWindowTitle(QStringLiteral("Add new channel"));
    setFocusPolicy(Qt::StrongFocus);
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("Body"));
    body_->setGeometry(0, 0, 524, 370);

    // Left column: the templates and the new channel's properties.
    NamedLabel(body_, "Label1", "Templates:", 8, 8);
    list1_ = new QListWidget(body_);
    list1_->setObjectName(QStringLiteral("List1"));
    list1_->setToolTip(QStringLiteral("Template list"));
    list1_->setGeometry(8, 26, 196, 170);
    ShowOnlyTheChoice(list1_);
    NamedLabel(body_, "Label5", "Properties:", 8, 204);
    NamedLabel(body_, "Label7", "Name:", 8, 228, 50);
    text3_ = new QLineEdit(body_);
    text3_->setObjectName(QStringLiteral("Text3"));
    text3_->setToolTip(QStringLiteral("Channel name"));
    text3_->setGeometry(60, 226, 144, 22);
    NamedLabel(body_, "Label3", "Patch:", 8, 258, 50);
    text4_ = new QLineEdit(body_);
    text4_->setObjectName(QStringLiteral("Text4"));
    text4_->setToolTip(QStringLiteral("Channel name"));
    text4_->setReadOnly(true);
    text4_->setGeometry(60, 256, 144, 22);
    command4_ = NamedButton(body_, "Command4", "Browse...", 124, 280, 80, 22);
    command4_->setToolTip(QStringLiteral("Browse the patch list"));
    NamedLabel(body_, "Label4", "Pan:", 8, 310, 50);
    hscroll1_ = new QScrollBar(Qt::Horizontal, body_);
    hscroll1_->setObjectName(QStringLiteral("HScroll1"));
    // The bar holds the pan as 0 to 127, the same numbers the template stores; the text box shows
    // them as worded by WizardPanText. The volume bar below works in percent instead.
    hscroll1_->setRange(0, 127);
    hscroll1_->setPageStep(12);
    hscroll1_->setGeometry(60, 310, 76, 18);
    text1_ = new QLineEdit(QStringLiteral("100 % Left"), body_);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setGeometry(140, 308, 64, 22);
    NamedLabel(body_, "Label6", "Volume:", 8, 338, 50);
    hscroll2_ = new QScrollBar(Qt::Horizontal, body_);
    hscroll2_->setObjectName(QStringLiteral("HScroll2"));
    hscroll2_->setRange(0, 100);
    hscroll2_->setPageStep(10);
    hscroll2_->setGeometry(60, 338, 76, 18);
    text2_ = new QLineEdit(QStringLiteral("0 %"), body_);
    text2_->setObjectName(QStringLiteral("Text2"));
    text2_->setGeometry(140, 336, 64, 22);
    // The pan box shows its widest texts whole, whatever font stands in: the
    // two boxes then grow to the left and their sliders give up the room.
    int box = 64;
    for (const QString& widest : {QStringLiteral("100 % Left"), QString::fromStdString(WizardPanText(127))})
        box = std::max(box, WidthForText(text1_, widest));
    // One style object serves both bars. QWidget::setStyle takes no ownership, so the wizard is
    // made its parent and deletes it.
    auto* barStyle = new ValueBarStyle();
    barStyle->setParent(this);
    for (auto [edit, slider] : {std::pair{text1_, hscroll1_}, std::pair{text2_, hscroll2_}}) {
        // The right edge stays at 204 and a gap of 4 is kept. With box at 64 the edit starts at
        // 140 and the slider is 204 - 64 - 4 - 60 = 76 wide, as first laid out; with box at 80
        // they become 124 and 60.
        edit->setGeometry(204 - box, edit->y(), box, edit->height());
        slider->setGeometry(60, slider->y(), 204 - box - 4 - 60, slider->height());
        slider->setStyle(barStyle);
    }

    // Middle: the template's information page.
    NamedLabel(body_, "Label2", "Info:", 214, 8);
    webBrowser1_ = new QTextBrowser(body_);
    webBrowser1_->setObjectName(QStringLiteral("WebBrowser1"));
    webBrowser1_->setToolTip(QStringLiteral("Template information"));
    webBrowser1_->setOpenLinks(false);
    webBrowser1_->setGeometry(214, 26, 214, 332);

    // Right column.
    command1_ = NamedButton(body_, "Command1", "Add", 436, 26, 80, 24);
    command2_ = NamedButton(body_, "Command2", "Cancel", 436, 56, 80, 24);
    command3_ = NamedButton(body_, "Command3", "Test", 436, 86, 80, 24);
    command5_ = NamedButton(body_, "Command5", "?", 492, 334, 24, 24);
    command5_->setToolTip(QStringLiteral("Show help"));
    setFixedSize(524, 370);

    testTimer_.setObjectName(QStringLiteral("TestTimer"));
    // The timer paces the test run at a tick every 10 ms; it is started by Command3_Click once a
    // run has begun, not here.
    testTimer_.setInterval(10);

    ConnectCommand(list1_, &QListWidget::currentRowChanged, this, [this] { List1_Click(); });
    ConnectCommand(list1_, &QListWidget::itemDoubleClicked, this, [this] { Command1_Click(); });
    ConnectCommand(hscroll1_, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });
    ConnectCommand(hscroll2_, &QScrollBar::valueChanged, this, [this] { HScroll2_Change(); });
    // textEdited fires for the user's typing but not for setText, so the text the bar handlers
    // write into these boxes does not come back as input. The name box uses textChanged, which
    // reports both.
    ConnectCommand(text1_, &QLineEdit::textEdited, this, [this] { Text1_Edited(); });
    ConnectCommand(text2_, &QLineEdit::textEdited, this, [this] { Text2_Edited(); });
    ConnectCommand(text3_, &QLineEdit::textChanged, this, [this] { Text3_Change(); });
    ConnectCommand(command1_, &QPushButton::clicked, this, [this] { Command1_Click(); });
    ConnectCommand(command2_, &QPushButton::clicked, this, [this] { close(); });
    ConnectCommand(command3_, &QPushButton::clicked, this, [this] { Command3_Click(); });
    ConnectCommand(command4_, &QPushButton::clicked, this, [this] { Command4_Click(); });
    ConnectCommand(command5_, &QPushButton::clicked, this, [] { ShowHelpPage("window-add channel"); });
    ConnectCommand(&testTimer_, &QTimer::timeout, this, [this] { TestTimer_Timer(); });
    // Enter anywhere is "Add"; Esc is "Cancel".
    new KeyPreview(this, [this] { Command1_Click(); }, [this] { close(); });
    // Seen before the key preview: during a test run the keys are the run's.
    qApp->installEventFilter(this);

    // Loading.
    testRun_ = std::make_unique<ChannelWizardTestRun>();
    testRun_->RecStopped = [this] { RunGuarded(QStringLiteral("the channel wizard"), [this] { RecTestObj_RecStopped(); }); };
    // Taken before a row is selected or a test run starts, so that the LoadKeyboardStatus(0) in
    // Closing brings back the state from before the wizard touched anything.
    StoreKeyboardStatus(0);
    // A channel on the audio output gets neither a test run nor a patch choice. For templates the
    // same two buttons follow PatchEnabled in List1_Click.
    if (logic_.PropertiesMode() && logic_.Config().OutputChannel == kTemplateAudioOutput) {
        command3_->setEnabled(false);
        command4_->setEnabled(false);
    }
    const std::string folder = ChannelTemplatesFolder();
    if (!folder.empty()) logic_.LoadTemplates(folder);
    for (const WizardRow& row : logic_.Rows()) list1_->addItem(QString::fromStdString(row.Caption));
    // Fires List1_Click, so a new channel starts with the first template's values. The properties
    // mode skips this, or the template would replace the edited channel's values.
    if (!logic_.PropertiesMode() && list1_->count() > 0) list1_->setCurrentRow(0);
}

frmChannelWizard::~frmChannelWizard() {
    qApp->removeEventFilter(this);
    // A wizard deleted without closing still gives its output back, and tells
    // none of its parts, which go before the run does.
    if (testRun_) {
        testRun_->RecStopped = nullptr;
        // After a normal close testRun_ is already null and this is skipped. Otherwise an
        // exception leaving the destructor would end the program, so it is logged instead.
        try {
            testRun_.reset();
        } catch (const std::exception& e) {
            ConsoleLog(std::string("The channel wizard's test run could not end: ") + e.what());
        }
    }
}

// An opener set here replaces the built-in patch picker in Command4_Click. The body is disabled by
// then, and frmPatchSelObj_PatchSelected is what enables it again.
std::function<void(frmChannelWizard*, bool, std::int32_t)>& frmChannelWizard::PatchPickerOpener() {
    static std::function<void(frmChannelWizard*, bool, std::int32_t)> opener;
    return opener;
}

// Also false once Closing has let the run go, so the event filter may ask at any point of the
// wizard's life.
bool frmChannelWizard::TestRunning() const { return testRun_ && testRun_->Running(); }

// Shows a channel's values without storing them: while filling_ is set the change handlers update
// the text boxes but leave LoadedChannelTemplate alone, so the markers set before stay until the
// user changes something. The bar handlers are called directly as well, because setValue emits
// nothing when the value is unchanged, such as 0 on a new bar.
void frmChannelWizard::FillFromChannel(const std::string& Name, std::int32_t Pan, std::int32_t VolumePercent,
                                       const std::string& PatchName) {
    filling_ = true;
    text3_->setText(QString::fromStdString(Name));
    hscroll1_->setValue(Pan);
    HScroll1_Change();
    hscroll2_->setValue(VolumePercent);
    HScroll2_Change();
    text4_->setText(QString::fromStdString(PatchName));
    filling_ = false;
}

void frmChannelWizard::List1_Click() {
    const int row = list1_->currentRow();
    if (row < 0) return;
    const WizardRowChoice c = logic_.SelectRow(row, LoadedChannelTemplate);
    if (c.InfoPage) webBrowser1_->setSource(QUrl::fromLocalFile(QString::fromStdString(*c.InfoPage)));
    // A row without values changes the information page at most; the controls keep what they show.
    if (!c.SetValues) return;
    const std::string name = c.Name;
    hscroll1_->setValue(c.Pan);
    HScroll1_Change();
    hscroll2_->setValue(c.Volume);
    HScroll2_Change();
    text4_->setText(QString::fromStdString(c.PatchText));
    command3_->setEnabled(c.PatchEnabled);
    command4_->setEnabled(c.PatchEnabled);
    text3_->setText(QString::fromStdString(name));
    // Stored directly too: if the box already held this very name, setText emits no textChanged
    // and Text3_Change would not run.
    LoadedChannelTemplate.ChannelName = name;
}

// Writes the bar's value to the text box and the template. While Text1_Edited moves the bar it
// does nothing, or the box would be rewritten under the user's cursor; the typed value then waits
// in the bar until the box is left or TakeTypedValues runs.
void frmChannelWizard::HScroll1_Change() {
    if (panTextEditing_) return;
    const std::int32_t v = hscroll1_->value();
    text1_->setText(QString::fromStdString(WizardPanText(v)));
    if (!filling_) LoadedChannelTemplate.Pan = static_cast<std::int16_t>(v);
}

void frmChannelWizard::HScroll2_Change() {
    if (volTextEditing_) return;
    const std::int32_t v = hscroll2_->value();
    text2_->setText(QString::fromStdString(WizardVolumeText(v)));
    if (!filling_) LoadedChannelTemplate.Vol = static_cast<std::int16_t>(v);
}

// Text that does not parse leaves the bar at its last value, to which the box returns when it
// loses focus. Text that does moves the bar and sets panTyped_, which marks a value the template
// has not received yet.
void frmChannelWizard::Text1_Edited() {
    const auto v = WizardPanFromText(text1_->text().toStdString());
    if (!v) return;
    panTyped_ = true;
    panTextEditing_ = true;
    hscroll1_->setValue(*v);
    panTextEditing_ = false;
}

// The volume's counterpart of Text1_Edited: the bar follows the typing, and volTyped_ notes that
// the template still has to be told.
void frmChannelWizard::Text2_Edited() {
    const auto v = WizardVolumeFromText(text2_->text().toStdString());
    if (!v) return;
    volTyped_ = true;
    volTextEditing_ = true;
    hscroll2_->setValue(*v);
    volTextEditing_ = false;
}

void frmChannelWizard::Text3_Change() {
    if (!filling_) LoadedChannelTemplate.ChannelName = text3_->text().toStdString();
}

// Needed because Enter reaches "Add" without the focus leaving the box. The flags keep it to boxes
// that were typed in, so untouched bars are not stored and the properties mode's markers survive.
void frmChannelWizard::TakeTypedValues() {
    // A typed value is taken as leaving its box takes it.
    if (panTyped_) {
        panTyped_ = false;
        HScroll1_Change();
    }
    if (volTyped_) {
        volTyped_ = false;
        HScroll2_Change();
    }
}

void frmChannelWizard::Command1_Click() {
    if (TestRunning()) return;
    if (!logic_.PropertiesMode() && list1_->currentRow() < 0) {
        ui::ShowWarning(kSelectTemplateMessage);
        return;
    }
    TakeTypedValues();
    keyboard_.AfterRuns();
    // Set before close, since Closing passes it on with Closed and uses it to decide whether the
    // keyboard set-up is restored.
    exitMode_ = 1;
    close();
}

void frmChannelWizard::Command4_Click() {
    const bool drums = logic_.DrumPatches(LoadedChannelTemplate);
    std::int32_t preselect = 0;
    // The marker means that no patch has been chosen in this wizard yet, so the live channel's
    // patch is preselected, or 0 if the channel is gone. Otherwise the index comes from a copy of
    // the template, whose output can be switched to drums without altering the real one.
    if (logic_.PropertiesMode() && LoadedChannelTemplate.PatchByte0 == kWizardValueMarker) {
        const std::int32_t slot = GetChannelIndexEx(EditedChannelID, false);
        if (slot >= 0) preselect = ChannelTable[static_cast<std::size_t>(slot)].Patch;
    } else {
        ChannelTemplate t = LoadedChannelTemplate;
        if (drums) t.OutputChannel = kTemplateDrumOutput;
        preselect = ChannelWizardLogic::PatchIndexOf(t);
    }
    body_->setEnabled(false);
    if (auto& open = PatchPickerOpener()) {
        open(this, drums, preselect);
        return;
    }
    // The picker's test notes sound on the output a test run would play, lent
    // to the run's mixer so that they are heard before any channel uses it.
    const std::int32_t output = WizardTestSourceFor(LoadedChannelTemplate, logic_.PropertiesMode(), EditedChannelID,
                                                    hscroll1_->value(), hscroll2_->value())
                                    .Output;
    testRun_->LendForPatchTests(output);
    frmPatchSelectionWin* picker = ShowOwnPatchSelection(this, drums ? 1 : 0, preselect, output);
    ConnectCommand(picker, &frmPatchSelectionWin::PatchSelected, this,
                   [this](int PatchN) { frmPatchSelObj_PatchSelected(PatchN); });
}

// Gives the lent output back first. When the logic returns no name the patch text stays, but the
// body is enabled in either case, or the wizard would remain locked.
void frmChannelWizard::frmPatchSelObj_PatchSelected(std::int32_t PatchIndex) {
    testRun_->EndPatchTests();
    if (const auto name = logic_.PatchSelected(PatchIndex, LoadedChannelTemplate))
        text4_->setText(QString::fromStdString(*name));
    body_->setEnabled(true);
    activateWindow();
    setFocus();
}

// Typed values are taken first because the test source is worked out from the template and the
// bars. The body is disabled before the run starts; if Start fails it is enabled again and the
// timer never runs, otherwise RecTestObj_RecStopped undoes the lock.
void frmChannelWizard::Command3_Click() {
    if (TestRunning()) return;
    TakeTypedValues();
    const WizardTestSource source = WizardTestSourceFor(LoadedChannelTemplate, logic_.PropertiesMode(),
                                                        EditedChannelID, hscroll1_->value(), hscroll2_->value());
    keyboard_.BeforeRun(source);
    body_->setEnabled(false);
    if (!testRun_->Start(LoadedChannelTemplate, source)) {
        body_->setEnabled(true);
        return;
    }
    // The wizard keeps the keyboard: the key input reads it, the controls do not.
    activateWindow();
    setFocus();
    testTimer_.start();
}

void frmChannelWizard::TestTimer_Timer() {
    if (!testRun_->Tick()) testTimer_.stop();
}

void frmChannelWizard::RecTestObj_RecStopped() {
    testTimer_.stop();
    ReleaseFallbackKeys();
    body_->setEnabled(true);
    activateWindow();
    setFocus();
}

// Sends a release for each key still held when a run ends; its real release would come too late,
// as the event filter stops forwarding once no run is active. The set is emptied before the calls,
// and clear is needed because a moved-from set has no guaranteed content.
void frmChannelWizard::ReleaseFallbackKeys() {
    const std::set<std::int32_t> held = std::move(fallbackDown_);
    fallbackDown_.clear();
    for (std::int32_t vk : held) Input_FallbackKey(vk, false);
}

bool frmChannelWizard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        auto* w = qobject_cast<QWidget*>(watched);
        // The filter sits on the application and sees every object's events. Qt delivers a key to
        // the native window object first, which is no QWidget and passes here, so the key is
        // handled once, at the widget.
        if (TestRunning() && w && w->window() == this) {
            // The run's keys: handed to the key input where the keyboard library
            // does not read them itself; the wizard acts on none (Esc ends the run).
            auto* key = static_cast<QKeyEvent*>(event);
            // Auto-repeats are swallowed but not forwarded, so a held key counts as a single
            // press. A key without a virtual key code gives 0 and is swallowed as well.
            if (!key->isAutoRepeat() && !DirectInputReady) {
                if (const std::int32_t vk = frmREC_PianoLayout::VirtualKeyOf(key->key())) {
                    const bool down = type == QEvent::KeyPress;
                    Input_FallbackKey(vk, down);
                    if (down)
                        fallbackDown_.insert(vk);
                    else
                        fallbackDown_.erase(vk);
                }
            }
            return true;
        }
    } else if (type == QEvent::FocusOut && (watched == text1_ || watched == text2_)) {
        // Leaving a box writes its value back in the standard form and stores it.
        RunGuarded(QStringLiteral("the channel wizard"), [&] {
            if (watched == text1_) {
                // Cleared because the value is stored right here, leaving TakeTypedValues nothing
                // to repeat. The focus event itself still goes on to the box.
                panTyped_ = false;
                HScroll1_Change();
            } else {
                volTyped_ = false;
                HScroll2_Change();
            }
        });
    }
    return UnloadingDialog::eventFilter(watched, event);
}

// The order is deliberate: the timer stops before the run it ticks is destroyed, and held keys are
// released while that run still exists.
void frmChannelWizard::Closing() {
    testTimer_.stop();
    ReleaseFallbackKeys();
    // The tested output is the project's again before anyone hears of the result,
    // and the run's mixer goes.
    testRun_.reset();
    // The keyboard set-up the wizard opened on comes back first (after a cancel,
    // and in the properties mode): the properties mode's "Set" loads the chosen
    // keyboard file in the result handler, which a later restore would undo.
    const bool restore = exitMode_ != 1 || logic_.PropertiesMode();
    if (restore) LoadKeyboardStatus(0);
    Q_EMIT Closed(exitMode_);
    ApplyVolumeAutomationStart();
}

// --- The main window's ways in ---------------------------------------------------------------

std::int32_t WizardChannelID() { return gWizardChannelID; }

namespace {

// Creates the wizard without showing it, so callers can still set it up. In the adding mode the
// constructor may already have loaded the first template into LoadedChannelTemplate.
frmChannelWizard* OpenWizard(WizardConfig config) {
    auto* wizard = new frmChannelWizard(MainWindowWidget(), config);
    ConnectCommand(wizard, &frmChannelWizard::Closed, wizard, [](int exitMode) { frmChannelWizardObj_Closed(exitMode); });
    return wizard;
}

}  // namespace

frmChannelWizard* ShowAddChannelTemplate() {
    frmChannelWizard* wizard = OpenWizard({});
    gWizardChannelID = Const_NoValue;
    wizard->ShowApplicationModal();
    return wizard;
}

// Returns null when the ID has no slot in ChannelTable. The markers must be in the template before
// the wizard is built and filled, so that values the user leaves alone can be told from chosen
// ones.
frmChannelWizard* ShowAddChannelTemplate_AsProperties(std::int32_t ChannelID) {
    const std::int32_t slot = GetChannelIndexEx(ChannelID, false);
    if (slot < 0) return nullptr;
    const ChannelRecord& c = ChannelTable[static_cast<std::size_t>(slot)];
    SetWizardMarkers(LoadedChannelTemplate);
    frmChannelWizard* wizard = OpenWizard(WizardConfigForChannel(c));
    wizard->EditedChannelID = ChannelID;
    wizard->setWindowTitle(QStringLiteral("Properties"));
    // Looked up by its object name; if the name given in the constructor changed, the button would
    // silently keep the caption "Add".
    if (auto* set = wizard->findChild<QPushButton*>(QStringLiteral("Command1"))) set->setText(QStringLiteral("Set"));
    wizard->FillFromChannel(text::TrimBlanks(c.Name), c.Pan, GetChannelVolume(ChannelID),
                           WizardPatchTextForChannel(ChannelID));
    gWizardChannelID = ChannelID;
    wizard->ShowApplicationModal();
    return wizard;
}

void frmChannelWizardObj_Closed(std::int32_t ExitMode) {
    ReturnToMainWindows();
    const std::int32_t id = gWizardChannelID;
    // Reset before the result is applied, so code run from there already finds no channel under
    // edit; the copy carries the ID on, with Const_NoValue standing for a new channel.
    gWizardChannelID = Const_NoValue;
    ApplyChannelWizardResult(ExitMode, id);
}

}  // namespace mvr
