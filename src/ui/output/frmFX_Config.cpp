/*
 * Edits the settings of one channel effect through sliders that stand for a byte record, with
 * presets kept in files and a test sound. SetMode picks the effect and copies its bytes; after
 * that ShowSliders carries the record to the sliders and TakeSliders carries the sliders back.
 * Moving a slider does not touch the record, so Ok, Save and Test call TakeSliders before they use
 * it. ShowChannelFXEditor opens the window for a channel and, when it closes with Ok, records an
 * undo step and stores the bytes and the enabled state. Since Test works on the channel's real
 * output, the close handler applies a non-audio channel's effects again, whatever the result.
 */
#include "ui/output/frmFX_Config.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "base/AppPaths_Class.h"
#include "base/TextRoutines.h"
#include "base/Settings.h"
#include "model/GlobalChannelsManager.h"
#include "model/UndoPush.h"
#include "model/ViewInterfaces.h"
#include "output/AudioLibraryCalls.h"
#include "output/FXRecords.h"
#include "output/GCM_Midi.h"
#include "output/OutputFX.h"
#include "output/midiapi.h"
#include "platform/files/PathUtil.h"
#include "platform/ui/Ui.h"
#include "program/Startup.h"
#include "ui/program/KeyPreview.h"
#include "ui/program/WindowRoutines.h"
#include "ui/program/CommandGuard.h"

namespace mvr {
namespace {

constexpr int kPanelTop = 28;
// Test switches these notes on and EndTest switches the same ones off, so both must use this one
// table. As MIDI notes they form a C major chord.
const int kTestNotes[3] = {60, 64, 67};

}  // namespace

frmFX_Config::frmFX_Config(QWidget* owner) : UnloadingDialog(owner) {
    setObjectName(QStringLiteral("frmFX_Config"));
    setModal(false);

    // The preset bar.
    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(2, 2, 2, 2);
    barLayout->setSpacing(2);
    combo_ = new QComboBox(bar);
    combo_->setObjectName(QStringLiteral("Combo1"));
    combo_->setEditable(true);
    // Without this, Enter in the editable box would add the typed text to the list although no
    // preset file of that name exists.
    combo_->setInsertPolicy(QComboBox::NoInsert);
    cmdLoad_ = new QPushButton(QStringLiteral("Load"), bar);
    cmdLoad_->setObjectName(QStringLiteral("cmdLoad"));
    cmdSave_ = new QPushButton(QStringLiteral("Save"), bar);
    cmdSave_->setObjectName(QStringLiteral("cmdSave"));
    cmdDelete_ = new QPushButton(QStringLiteral("Delete"), bar);
    cmdDelete_->setObjectName(QStringLiteral("cmdDelete"));
    for (QPushButton* b : {cmdLoad_, cmdSave_, cmdDelete_}) {
        b->setAutoDefault(false);
        b->setFixedWidth(46);
    }
    barLayout->addWidget(combo_, 1);
    barLayout->addWidget(cmdLoad_);
    barLayout->addWidget(cmdSave_);
    barLayout->addWidget(cmdDelete_);
    bar->setGeometry(0, 0, TwipsToPixels(3555), kPanelTop);

    // The five panels, each with its labelled sliders; only one is shown.
    for (const FXEffectInfo& e : FXEffects()) {
        auto* panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("Picture1_%1").arg(e.Panel));
        auto* grid = new QGridLayout(panel);
        grid->setContentsMargins(4, 2, 4, 2);
        grid->setVerticalSpacing(3);
        int row = 0;
        for (const FXSliderInfo& s : FXSlidersOf(e.Type)) {
            auto* label = new QLabel(QString::fromLatin1(s.Label.data(), static_cast<qsizetype>(s.Label.size())), panel);
            label->setObjectName(QStringLiteral("Label1_%1").arg(s.Index));
            auto* slider = new QScrollBar(Qt::Horizontal, panel);
            slider->setObjectName(QStringLiteral("HScroll1_%1").arg(s.Index));
            slider->setRange(0, kFXSliderMax);
            slider->setSingleStep(1);
            slider->setPageStep(20);
            slider->setMinimumWidth(140);
            // One array holds the sliders of all panels, so an index may not occur under two
            // effects. The functions that convert between record and sliders get their values in
            // the same order.
            sliders_[static_cast<std::size_t>(s.Index)] = slider;
            grid->addWidget(label, row, 0);
            grid->addWidget(slider, row, 1);
            ++row;
        }
        panel->adjustSize();
        panel->move(0, kPanelTop);
        panel->resize(TwipsToPixels(3555), panel->sizeHint().height());
        panel->hide();
        panels_[static_cast<std::size_t>(e.Panel)] = panel;
    }

    chkEnabled_ = new QCheckBox(QStringLiteral("Enabled"), this);
    chkEnabled_->setObjectName(QStringLiteral("Check1"));
    cmdOk_ = new QPushButton(QStringLiteral("Ok"), this);
    cmdOk_->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdTest_ = new QPushButton(QStringLiteral("Test"), this);
    cmdTest_->setObjectName(QStringLiteral("cmdTest"));
    for (QPushButton* b : {cmdOk_, cmdCancel_, cmdTest_}) {
        b->setAutoDefault(false);
        b->resize(64, 24);
    }

    // The timer is a repeating one; EndTest stops it, so it fires once for each test, two seconds
    // after the start.
    timer_.setInterval(2000);
    ConnectCommand(&timer_, &QTimer::timeout, this, [this] { EndTest(); });
    ConnectCommand(cmdLoad_, &QPushButton::clicked, this, [this] { Load(); });
    ConnectCommand(cmdSave_, &QPushButton::clicked, this, [this] { Save(); });
    ConnectCommand(cmdDelete_, &QPushButton::clicked, this, [this] { Delete(); });
    ConnectCommand(cmdOk_, &QPushButton::clicked, this, [this] { Ok(); });
    ConnectCommand(cmdCancel_, &QPushButton::clicked, this, [this] { close(); });
    ConnectCommand(cmdTest_, &QPushButton::clicked, this, [this] { Test(); });
    new KeyPreview(this, [this] { Ok(); }, [this] { close(); });
    resize(TwipsToPixels(3555), 200);
}

// FreeTestStream does nothing when the handle is 0, so it does no harm that Closing has already
// called it.
frmFX_Config::~frmFX_Config() { FreeTestStream(); }

// Must run before the window is of use: until an effect is set, the slider, preset and test
// methods return without doing anything. An unknown name leaves the earlier effect and record in
// place, but the layout and the preset list are still redone.
void frmFX_Config::SetMode(const std::string& WMode, const std::string& dataoffset) {
    wMode_ = WMode;
    const FXEffectInfo* e = FXEffectByName(WMode);
    if (e != nullptr) {
        effect_ = e;
        // The record is a copy brought to the exact size for the effect type. With a size of 8,
        // for example, 12 bytes given would be cut to 8, and 5 would get three zero bytes added.
        record_ = dataoffset.substr(0, static_cast<std::size_t>(FXRecordSize(e->Type)));
        record_.resize(static_cast<std::size_t>(FXRecordSize(e->Type)), '\0');
        setWindowTitle(QString::fromLatin1(e->Caption.data(), static_cast<qsizetype>(e->Caption.size())));
        ShowSliders();
        for (std::size_t p = 0; p < panels_.size(); ++p) panels_[p]->setVisible(static_cast<int>(p) == e->Panel);
    }
    // The buttons 20 pixels below the shown panel, "Enabled" 4 below it, the
    // window's inside ending 50 below it.
    int bottom = kPanelTop;
    // With no effect the layout starts right under the preset bar. A panel at y 28 that is 100
    // high gives bottom 128, so "Enabled" goes to 132, the buttons to 148 and the window ends at
    // 178.
    if (effect_ != nullptr) {
        const QWidget* shown = panels_[static_cast<std::size_t>(effect_->Panel)];
        bottom = shown->y() + shown->height();
    }
    chkEnabled_->move(6, bottom + 4);
    // As wide as designed, or as the window manager needs to show the title
    // ("FX Setup [Distortion]") whole; the preset bar and the panels go across.
    const int w = std::max(TwipsToPixels(3555), WidthForTitle(this));
    combo_->parentWidget()->resize(w, kPanelTop);
    for (QWidget* panel : panels_) panel->resize(w, panel->height());
    // Each button is 64 wide and gets a step of 68, which leaves a gap of 4. With w at 237 they
    // start at 33, 101 and 169.
    cmdOk_->move(w - 3 * 68, bottom + 20);
    cmdCancel_->move(w - 2 * 68, bottom + 20);
    cmdTest_->move(w - 68, bottom + 20);
    setFixedSize(w, bottom + 50);
    FillPresets();
    combo_->setEditText(QStringLiteral("Preset"));
}

// The array starts with the present slider positions, so a value that the conversion does not fill
// in keeps its slider where it is. Only the sliders of the current effect are written back.
void frmFX_Config::ShowSliders() {
    if (effect_ == nullptr) return;
    FXSliderValues values{};
    for (std::size_t i = 0; i < sliders_.size(); ++i) values[i] = sliders_[i]->value();
    FXRecordToSliders(effect_->Type, record_, values);
    for (const FXSliderInfo& s : FXSlidersOf(effect_->Type))
        sliders_[static_cast<std::size_t>(s.Index)]->setValue(values[static_cast<std::size_t>(s.Index)]);
}

// The record is built anew from the effect type and the slider values alone; nothing of the old
// record's bytes is passed on.
void frmFX_Config::TakeSliders() {
    if (effect_ == nullptr) return;
    FXSliderValues values{};
    for (std::size_t i = 0; i < sliders_.size(); ++i) values[i] = sliders_[i]->value();
    record_ = FXSlidersToRecord(effect_->Type, values);
}

// An empty result means that no effect is set or that the path lookup failed. FillPresets then
// lists nothing, and Save gives up before it creates a folder.
std::string frmFX_Config::PresetFolder() const {
    if (effect_ == nullptr) return {};
    try {
        return FXPresetFolderPath(AppPaths().GetPath("config"), *effect_);
    } catch (const PathLookupError&) {
        return {};  // the lookup has shown its message
    }
}

void frmFX_Config::FillPresets() {
    // Clearing an editable combo box empties its text, and the first item added becomes the
    // current one, so the text is kept here and put back at the end.
    const QString text = combo_->currentText();
    combo_->clear();
    const std::string folder = PresetFolder();
    if (!folder.empty())
        for (const std::string& name : FXListPresets(folder)) combo_->addItem(QString::fromStdString(name));
    combo_->setEditText(text);
}

// Changes only this dialog's record and sliders. The channel's stored settings stay as they are
// until Ok, and Test is what makes the loaded values audible.
void frmFX_Config::Load() {
    const std::string name = FXPresetName(combo_->currentText().toStdString());
    if (name.empty() || effect_ == nullptr) return;
    const auto file = FXFindPresetFile(PresetFolder(), name);
    std::string bytes;
    if (!file || !ReadFXPresetFile(*file, bytes)) {
        // The sliders keep what they show.
        ui::ShowWarning("There is no preset named \"" + name + "\".");
        return;
    }
    record_ = bytes.substr(0, static_cast<std::size_t>(FXRecordSize(effect_->Type)));
    ShowSliders();
}

void frmFX_Config::Save() {
    const std::string name = FXPresetName(combo_->currentText().toStdString());
    if (name.empty() || effect_ == nullptr) return;
    TakeSliders();
    const std::string folder = PresetFolder();
    if (folder.empty()) return;
    if (!fs::IsFolder(folder)) fs::CreateFolders(folder);
    const std::string path = FXPresetSavePath(folder, name);
    if (!WriteFXPresetFile(path, record_)) {
        ui::ShowError("Can't save the preset: " + path);
        return;
    }
    FillPresets();
    // MatchFixedString ignores case, so a typed "warm" finds a listed "Warm", and selecting that
    // entry puts the listed spelling in the box.
    const int index = combo_->findText(QString::fromStdString(name), Qt::MatchFixedString);
    if (index >= 0) combo_->setCurrentIndex(index);
}

void frmFX_Config::Delete() {
    const std::string name = FXPresetName(combo_->currentText().toStdString());
    if (name.empty() || effect_ == nullptr) return;
    const auto file = FXFindPresetFile(PresetFolder(), name);
    if (!file) return;
    if (ui::MsgBox("Delete  ?\r\n" + *file, ui::Buttons::YesNo, ui::Icon::Question) != ui::Answer::Yes) return;
    KillFileQuiet(*file);
    // FillPresets puts the typed text back, so the deleted preset's name stays in the box and Save
    // would write it again with the present slider values.
    FillPresets();
}

void frmFX_Config::Ok() {
    // This has to come before close(), because the Closed handler reads the record from the window
    // while it is closing.
    TakeSliders();
    result_ = 1;
    close();
}

// Plays the slider settings without storing them. An audio channel is tested with a sound file on
// a stream of its own, any other channel with three notes on its own output. A test still running
// is ended first, so its notes are released before new ones begin.
void frmFX_Config::Test() {
    if (timer_.isActive()) EndTest();
    TakeSliders();
    if (effect_ == nullptr || WChannelI < 0 || WChannelI >= kChannelTableSlots) return;
    const ChannelRecord& channel = ChannelTable[static_cast<std::size_t>(WChannelI)];
    const std::vector<std::string> names = {std::string(effect_->Name)};
    if (channel.IsAudio != 0) {
        FreeTestStream();
        std::string file;
        try {
            file = fs::Join(AppPaths().GetPath("config"), kEffectTestSound);
        } catch (const PathLookupError&) {
            return;
        }
        // With auto-free the stream disappears by itself when the sound ends, while testStream_
        // still holds its handle. That is why FreeTestStream asks whether the channel exists
        // before it frees it.
        testStream_ = AudioLib::StreamCreateFile(false, file, 0, 0, AudioLib::kStreamAutoFree);
        if (testStream_ == 0) {
            ConsoleLog("The effect test sound could not be opened: " + file);
            return;
        }
        const std::int32_t slot = channel.AudioOutputIndex;
        SetStreamFX(slot, names, testStream_);
        SetStreamFXParams(slot, effect_->Name, record_, testStream_);
        AudioLib::ChannelPlay(testStream_, true);
    } else {
        const std::int32_t slot = channel.OutputIndex;
        // The slot's effects are taken off first, and the list then set names only the effect
        // being edited. The Closed handler in ShowChannelFXEditor applies the slot's effects again
        // afterwards.
        RemoveStreamFX(slot, 0);
        SetStreamFX(slot, names, 0);
        SetStreamFXParams(slot, effect_->Name, record_, 0);
        for (int note : kTestNotes) Channel_NoteOn(WChannelI, note, 127, false);
        // Tells EndTest that note-offs are due; the audio branch leaves it unset because it starts
        // no notes.
        testNotes_ = true;
    }
    timer_.start();
}

// Releases the notes but leaves an audio test stream playing: that one ends by itself, at the next
// Test or when the window closes. Calling this with no test running sends no note-offs.
void frmFX_Config::EndTest() {
    if (testNotes_ && WChannelI >= 0 && WChannelI < kChannelTableSlots)
        for (int note : kTestNotes) Channel_NoteOff(WChannelI, note, 127, false);
    testNotes_ = false;
    timer_.stop();
}

void frmFX_Config::FreeTestStream() {
    if (testStream_ == 0) return;
    // The stream's effect record goes with it, whether it is freed here or has
    // freed itself at its end.
    FreeStreamFXSlot(testStream_);
    if (AudioLib::ChannelExists(testStream_)) AudioLib::StreamFree(testStream_);
    testStream_ = 0;
}

// The test is ended and its stream freed before Closed is raised, so the handler changes the
// effects of an output that no longer holds the test notes.
void frmFX_Config::Closing() {
    EndTest();
    FreeTestStream();
    Q_EMIT Closed(chkEnabled_->isChecked(), result_);
    Midi_AllNotesOff();
}

// Returns null, with no window opened, unless the active output device is the DirectX one and both
// indexes are in range; EffectIndex 0 to 4 picks the entry of FXEffects. Taken is called only when
// the settings were really stored, not after Cancel or a failed undo step.
frmFX_Config* ShowChannelFXEditor(std::int32_t ChannelIndex, std::int32_t EffectIndex,
                                  std::function<void(bool Enabled)> Taken) {
    if (ActiveOutDevice != DirectXDeviceID) return nullptr;
    if (ChannelIndex < 0 || ChannelIndex >= kChannelTableSlots || EffectIndex < 0 || EffectIndex > 4) return nullptr;
    const ChannelRecord& channel = ChannelTable[static_cast<std::size_t>(ChannelIndex)];
    const std::int32_t slot = channel.IsAudio != 0 ? channel.AudioOutputIndex : channel.OutputIndex;
    const FXEffectInfo& effect = FXEffects()[static_cast<std::size_t>(EffectIndex)];
    auto* window = new frmFX_Config(MainWindowWidget());
    window->SetMode(std::string(effect.Name), FXRecordBytes(slot, effect.Type));
    // The main windows take no input while it is open: a disabled owner would
    // disable the window it owns too.
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    window->Enabled()->setChecked(FXEnabled(slot, effect.Type));
    // Test refuses to play without a valid channel index. Setting it after show() is early enough,
    // as no click is handled before control returns to the event loop.
    window->WChannelI = ChannelIndex;
    window->CallerModeI = EffectIndex;
    // The channel is kept as an index and looked up again at closing, while slot is the value
    // found at opening. Using the window as context ends the connection together with it.
    ConnectCommand(window, &frmFX_Config::Closed, window, [window, slot, ChannelIndex, Taken](bool enabled, int result) {
        const std::int32_t type = FXEffects()[static_cast<std::size_t>(window->CallerModeI)].Type;
        // Settings whose undo step cannot be recorded are not taken (the push said why).
        if (result == 1 && UndoPush(UndoPushKind::ChannelFX, "SetUp Effect", slot)) {
            SetFXRecordBytes(slot, type, window->StructOffset());
            SetFXEnabled(slot, type, enabled);
            // The properties panel's effect switch shows the new state.
            if (ChannelPropertiesView* panel = Views().ChannelProperties)
                panel->UpdateFX(ChannelTable[static_cast<std::size_t>(ChannelIndex)].ChannelID);
            if (Taken) Taken(enabled);
        }
        const ChannelRecord& c = ChannelTable[static_cast<std::size_t>(ChannelIndex)];
        // Runs after Cancel too, because Test may have replaced the effects on this output. An
        // audio channel needs nothing here, as its test used a separate stream.
        if (c.IsAudio == 0) {
            ShareVSTChannelFX(slot);
            ApplyOutChannelFX(slot, 0);
        }
        ReturnToMainWindows();
    });
    return window;
}

}  // namespace mvr
