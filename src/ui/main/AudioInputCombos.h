#pragma once
// The top bar's recording device and input lists: Combo1 lists the devices that
// record 44.1 kHz 16-bit audio (each item's data is the device number), Combo2
// the inputs of the chosen device, the one that is on selected. Choosing an
// input switches it on in the device; nothing else keeps the choice.

#include <QComboBox>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/audio/RecordingDevices.h"

namespace mvr {

class AudioInputCombos {
public:
    // Connects the two lists' selection events to Combo1_Click and Combo2_Click.
    AudioInputCombos(audio::RecordingSystem& system, QComboBox* combo1, QComboBox* combo2);
    ~AudioInputCombos();
    AudioInputCombos(const AudioInputCombos&) = delete;
    AudioInputCombos& operator=(const AudioInputCombos&) = delete;

    // Lists the devices, letting pending events run after each, and selects the
    // first (which lists its inputs); no device leaves both lists empty.
    void FillAudioInputs();
    // The chosen device's inputs, the last one that is on selected (none when
    // none is on, or the device cannot be opened).
    void Combo1_Click();
    // Switches the chosen input on in the chosen device.
    void Combo2_Click();

private:
    audio::RecordingSystem& system_;
    QPointer<QComboBox> combo1_;
    QPointer<QComboBox> combo2_;
    QMetaObject::Connection connection1_;
    QMetaObject::Connection connection2_;
};

// The device number of Combo1's chosen item; nullopt when none is chosen.
std::optional<std::int32_t> ChosenRecordingDevice(const QComboBox* combo1);

// Makes the transport read its recording device from the list `combo1` returns
// (which may be null: then no device is chosen).
void InstallRecordingDeviceHook(std::function<QComboBox*()> combo1);

}  // namespace mvr
