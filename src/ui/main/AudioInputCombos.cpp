/*
 * Fills two linked lists through their own selection events: listing the devices selects the
 * first, that selection lists its inputs, and selecting an input switches it on in the device.
 * Signals are blocked only while a list is rebuilt, so the selection made afterwards drives the
 * next step. The lists are held through weak pointers because pending events run during the device
 * listing and may destroy them.
 */
#include "ui/main/AudioInputCombos.h"

#include <QSignalBlocker>

#include "platform/ui/Ui.h"
#include "transport/RunServices.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

namespace {

// Empties a list and fills it without raising its selection event, leaving
// nothing selected (a list made non-empty selects its first item by itself).
template <class Fill>
void Refill(QComboBox* combo, Fill fill) {
    const QSignalBlocker quiet(combo);
    combo->clear();
    fill();
    // Makes a later setCurrentIndex(0) a real change: with item 0 still current, Qt would raise no
    // event and the next step would not run.
    combo->setCurrentIndex(-1);
}

}  // namespace

AudioInputCombos::AudioInputCombos(audio::RecordingSystem& system, QComboBox* combo1, QComboBox* combo2)
    : system_(system), combo1_(combo1), combo2_(combo2) {
    if (combo1_)
        connection1_ = ConnectCommand(combo1_.data(), &QComboBox::currentIndexChanged, combo1_.data(), [this] { Combo1_Click(); });
    if (combo2_)
        connection2_ = ConnectCommand(combo2_.data(), &QComboBox::currentIndexChanged, combo2_.data(), [this] { Combo2_Click(); });
}

AudioInputCombos::~AudioInputCombos() {
    // The handlers hold this object's address and the lists may outlive it, so the connections
    // must end here. Disconnecting one that was never made does nothing.
    QObject::disconnect(connection1_);
    QObject::disconnect(connection2_);
}

void AudioInputCombos::FillAudioInputs() {
    if (!combo1_) return;
    const std::vector<audio::RecordingDeviceEntry> devices =
        audio::ListRecordingDevices(system_, [] { ui::DoEvents(); });
    if (!combo1_) return;  // gone while events ran
    Refill(combo1_, [&] {
        for (const audio::RecordingDeviceEntry& d : devices)
            combo1_->addItem(QString::fromStdString(d.description), d.device);
    });
    if (combo1_->count() > 0) combo1_->setCurrentIndex(0);  // runs Combo1_Click
}

void AudioInputCombos::Combo1_Click() {
    const std::optional<std::int32_t> device = ChosenRecordingDevice(combo1_);
    if (!device || !combo2_) return;
    const audio::RecordingInputList inputs = audio::ListRecordingInputs(system_, *device);
    Refill(combo2_, [&] {
        for (const std::string& name : inputs.names) combo2_->addItem(QString::fromStdString(name));
    });
    // -1 selects nothing; a selection runs Combo2_Click.
    combo2_->setCurrentIndex(inputs.selected);
}

void AudioInputCombos::Combo2_Click() {
    const std::optional<std::int32_t> device = ChosenRecordingDevice(combo1_);
    if (!device || !combo2_ || combo2_->currentIndex() < 0) return;
    // The row in Combo2 is passed as the input's number, so the rows must keep the order of the
    // listed names.
    audio::SwitchRecordingInputOn(system_, *device, combo2_->currentIndex());
}

std::optional<std::int32_t> ChosenRecordingDevice(const QComboBox* combo1) {
    if (!combo1 || combo1->currentIndex() < 0) return std::nullopt;
    bool ok = false;
    const int device = combo1->currentData().toInt(&ok);
    if (!ok) return std::nullopt;
    return device;
}

void InstallRecordingDeviceHook(std::function<QComboBox*()> combo1) {
    // The list is fetched at each read, so the answer follows the latest choice.
    RunViews().RecordingDevice = [combo1 = std::move(combo1)]() -> std::optional<std::int32_t> {
        return ChosenRecordingDevice(combo1 ? combo1() : nullptr);
    };
}

}  // namespace mvr
