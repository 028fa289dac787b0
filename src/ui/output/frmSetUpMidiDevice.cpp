/*
 * Lets the user pick the output device, the synthesizer's buffer length and the MIDI-in device,
 * and try them out first. Choosing a synthesizer row or starting a test opens a device at once,
 * and moving the slider changes Global_BASSBufferSize at once, so the values found on opening are
 * kept aside. Ok stores the choices but takes the running session back to the kept output device;
 * Cancel puts the kept buffer length back. Closing ends both tests and reopens the kept device.
 * One timer follows the output test, the other polls the MIDI-in key states.
 */
#include "ui/output/frmSetUpMidiDevice.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "base/TextRoutines.h"
#include "input/InputHandler.h"
#include "output/AudioLibraryCalls.h"
#include "output/GCM_Midi.h"
#include "output/MidiIn_Module.h"
#include "output/midiapi.h"
#include "platform/files/PathUtil.h"
#include "platform/time/Clock.h"
#include "platform/ui/Ui.h"
#include "program/MsgManager.h"
#include "program/Startup.h"
#include "ui/program/KeyPreview.h"
#include "ui/program/WindowRoutines.h"
#include "ui/program/ChoiceList.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

frmSetUpMidiDevice::frmSetUpMidiDevice(QWidget* owner) : UnloadingDialog(owner) {
    setObjectName(QStringLiteral("frmSetUpMidiDevice"));
    setWindowTitle(QStringLiteral("Output device setup"));

    auto* label10 = new QLabel(QStringLiteral("Output Device (Audio output):"), this);
    label10->setObjectName(QStringLiteral("Label1_0"));
    List1_ = new QListWidget(this);
    List1_->setObjectName(QStringLiteral("List1"));
    // Without this, taking the focus could make the first row current, which would run
    // OutputSelected and let Ok accept a device the user never chose.
    ShowOnlyTheChoice(List1_);
    Command4_ = new QPushButton(QStringLiteral("Test"), this);
    Command4_->setObjectName(QStringLiteral("Command4"));
    Check1_ = new QCheckBox(QStringLiteral("Use new engine"), this);
    Check1_->setObjectName(QStringLiteral("Check1"));
    Check1_->setEnabled(false);
    auto* label3 = new QLabel(QStringLiteral("Buffer size:"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    HScroll1_ = new QScrollBar(Qt::Horizontal, this);
    HScroll1_->setObjectName(QStringLiteral("HScroll1"));
    HScroll1_->setPageStep(20);
    Label8_ = new QLabel(QStringLiteral("100 ms"), this);
    Label8_->setObjectName(QStringLiteral("Label8"));
    auto* label4 = new QLabel(QStringLiteral("High CPU Usage"), this);
    label4->setObjectName(QStringLiteral("Label4"));
    auto* label5 = new QLabel(QStringLiteral("Quicker response to keypress while recording"), this);
    label5->setObjectName(QStringLiteral("Label5"));
    auto* label6 = new QLabel(QStringLiteral("Low CPU Usage"), this);
    label6->setObjectName(QStringLiteral("Label6"));
    label6->setAlignment(Qt::AlignRight);
    auto* label7 = new QLabel(QStringLiteral("Slow response"), this);
    label7->setObjectName(QStringLiteral("Label7"));
    label7->setAlignment(Qt::AlignRight);
    for (QLabel* l : {label4, label5, label6, label7}) {
        QFont f = l->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        l->setFont(f);
    }
    auto* label11 = new QLabel(QStringLiteral("Midi In Device (Optional):"), this);
    label11->setObjectName(QStringLiteral("Label1_1"));
    List2_ = new QListWidget(this);
    List2_->setObjectName(QStringLiteral("List2"));
    ShowOnlyTheChoice(List2_);
    auto* command1 = new QPushButton(QStringLiteral("Test"), this);
    command1->setObjectName(QStringLiteral("Command1"));
    Label2_ = new QLabel(QStringLiteral("Note on message received"), this);
    Label2_->setObjectName(QStringLiteral("Label2"));
    Label2_->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: #006400; }"));
    Label2_->hide();
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("Command2"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command3"));
    // With auto-default on, Enter would press the button that has the focus, and ControlTakesKey
    // would count it as that button's key.
    for (QPushButton* b : {Command4_, command1, ok, cancel}) b->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label10, 0, 0, 1, 2);
    grid->addWidget(List1_, 1, 0, 3, 2);
    grid->addWidget(Check1_, 4, 0, 1, 2);
    grid->addWidget(label3, 5, 0);
    grid->addWidget(Label8_, 5, 1, Qt::AlignRight);
    grid->addWidget(HScroll1_, 6, 0, 1, 2);
    grid->addWidget(label4, 7, 0);
    grid->addWidget(label6, 7, 1);
    grid->addWidget(label5, 8, 0);
    grid->addWidget(label7, 8, 1);
    grid->addWidget(label11, 9, 0, 1, 2);
    grid->addWidget(List2_, 10, 0, 2, 2);
    grid->addWidget(command1, 10, 2);
    grid->addWidget(Label2_, 12, 0, 1, 2);
    grid->addWidget(ok, 0, 2);
    grid->addWidget(cancel, 2, 2, Qt::AlignTop);
    grid->setRowStretch(3, 1);
    // Ok and Cancel stand apart at the top right; the test sits below them.
    grid->addWidget(Command4_, 3, 2, Qt::AlignBottom);
    setFixedSize(440, 460);

    Timer1_.setInterval(1);
    outTestTimer_.setInterval(10);
    // The connections come before the lists are filled, so that setting the current output row
    // further down already runs OutputSelected.
    ConnectCommand(&Timer1_, &QTimer::timeout, this, [this] { MidiInTick(); });
    ConnectCommand(&outTestTimer_, &QTimer::timeout, this, [this] { OutputTestTick(); });
    ConnectCommand(List1_, &QListWidget::currentRowChanged, this, [this] { OutputSelected(); });
    ConnectCommand(HScroll1_, &QScrollBar::valueChanged, this, [this] { SliderChanged(); });
    ConnectCommand(Command4_, &QPushButton::clicked, this, [this] { OutputTest(); });
    ConnectCommand(command1, &QPushButton::clicked, this, [this] { MidiInTest(); });
    ConnectCommand(ok, &QPushButton::clicked, this, [this] { Ok(); });
    ConnectCommand(cancel, &QPushButton::clicked, this, [this] { Cancel(); });
    new KeyPreview(this, [this] { Ok(); }, [this] { Cancel(); });

    // Opening.
    keptDevice_ = ActiveOutDevice;
    // Read before SliderChanged can overwrite the setting; Cancel returns to this value.
    keptBuffer_ = Global_BASSBufferSize;
    inputHadMidiIn_ = MidiInIsOpen && MidiInOpenedByInput;
    // The slider starts at 0, so the new range moves it to 10 and signals a change. Unless
    // SliderChanged is held off, that 10 would replace the stored buffer length before it is read
    // below.
    sliderQuiet_ = true;
    HScroll1_->setRange(10, 300);
    sliderQuiet_ = false;
    EnumMidiDevices();
    int outRow = -1;
    // MidiOutLast is the index of the last entry, not a count, hence the <= here and the row >
    // MidiOutLast checks elsewhere. List rows and table entries share their index.
    for (int i = 0; i <= MidiOutLast; ++i) {
        const MidiDeviceEntry& e = MidiOutDevices[static_cast<std::size_t>(i)];
        List1_->addItem(QString::fromStdString(e.Name));
        // The first entry with the active DeviceID wins. The row is only noted here and set once
        // the list is complete.
        if (e.DeviceID == ActiveOutDevice && outRow < 0) outRow = i;
    }
    for (int i = 0; i <= MidiInLast; ++i) {
        const MidiDeviceEntry& e = MidiInDevices[static_cast<std::size_t>(i)];
        List2_->addItem(QString::fromStdString(e.Name));
        if (e.DeviceID == Global_MidiSetup_InDevice) List2_->setCurrentRow(i);
    }
    Check1_->setChecked(Global_UseThreadEngine != 0);
    if (outRow >= 0) List1_->setCurrentRow(outRow);
    // The slider forces the stored length into its range, for example 500 to 300. The explicit
    // SliderChanged call then shows that value, writes it back to the setting and applies it,
    // once, whether or not the slider moved.
    sliderQuiet_ = true;
    HScroll1_->setValue(Global_BASSBufferSize);
    sliderQuiet_ = false;
    SliderChanged();
}

// The child widgets still exist while this body runs, so EndOutputTest can set the button's text.
frmSetUpMidiDevice::~frmSetUpMidiDevice() {
    Timer1_.stop();
    EndOutputTest();
}

// Only a synthesizer row opens its device here, because the slider's lower end comes from that
// device; another device is opened by its test. The slider is moved quietly, so
// Global_BASSBufferSize stays as it is even when the slider has to show a larger value.
void frmSetUpMidiDevice::OutputSelected() {
    const int row = List1_->currentRow();
    if (row < 0 || row > MidiOutLast) return;
    const MidiDeviceEntry& e = MidiOutDevices[static_cast<std::size_t>(row)];
    if (e.IsSynth == 1) {
        OpenOutputDevice(DirectXDeviceID, false);
        sliderQuiet_ = true;
        const std::int32_t minimum = AudioEngine_SetBuffer();
        // Capped at the maximum, since QScrollBar would otherwise raise its maximum to match: a
        // reported 400 gives 300 here. It also keeps the bounds of the clamp below in order.
        HScroll1_->setMinimum(std::min(minimum, HScroll1_->maximum()));
        HScroll1_->setValue(std::clamp(Global_BASSBufferSize, HScroll1_->minimum(), HScroll1_->maximum()));
        sliderQuiet_ = false;
        // The length shown is the one the slider now stands at.
        Label8_->setText(QString::number(HScroll1_->value()) + QStringLiteral(" ms"));
        HScroll1_->setEnabled(true);
    } else {
        HScroll1_->setEnabled(false);
    }
}

void frmSetUpMidiDevice::SliderChanged() {
    if (sliderQuiet_) return;
    Label8_->setText(QString::number(HScroll1_->value()) + QStringLiteral(" ms"));
    Global_BASSBufferSize = HScroll1_->value();
    AudioEngine_SetBuffer();
}

// The button's text is the switch between starting and stopping, so it must change together with
// outTestRunning_, as it does here and in EndOutputTest.
void frmSetUpMidiDevice::OutputTest() {
    if (Command4_->text() == QStringLiteral("Stop")) {
        EndOutputTest();
        return;
    }
    const int row = List1_->currentRow();
    if (row >= 0 && row <= MidiOutLast) OpenOutputDevice(MidiOutDevices[static_cast<std::size_t>(row)].DeviceID, false);
    Command4_->setText(QStringLiteral("Stop"));
    outTestRunning_ = true;
    // Decided after the device was opened: the synthesizer output plays a sound file, any other
    // output gets the test chord.
    if (DirectXOutputActive != 0) {
        std::string file;
        try {
            file = fs::Join(AppPaths().GetPath("config"), kDeviceTestSound);
        } catch (const PathLookupError&) {
            EndOutputTest();
            return;
        }
        testStream_ = AudioLib::StreamCreateFile(false, file, 0, 0, AudioLib::kStreamAutoFree);
        if (testStream_ == 0) ConsoleLog("The device test sound could not be opened: " + file);
        else AudioLib::ChannelPlay(testStream_, true);
    } else {
        testChord_.Start(clock::MonotonicMs());
    }
    // The first tick runs at once: if the stream could not be made, testStream_ is 0, the tick
    // ends the test and the timer is not started.
    OutputTestTick();
    if (outTestRunning_) outTestTimer_.start();
}

void frmSetUpMidiDevice::OutputTestTick() {
    if (!outTestRunning_) return;
    // A running chord is asked first, because testStream_ is 0 during a chord test and the check
    // below would end it immediately.
    if (testChord_.Running()) {
        if (!testChord_.Tick(clock::MonotonicMs())) EndOutputTest();
        return;
    }
    if (testStream_ == 0 || AudioLib::ChannelIsActive(testStream_) != AudioLib::kActivePlaying) EndOutputTest();
}

void frmSetUpMidiDevice::EndOutputTest() {
    outTestTimer_.stop();
    // The stream was created to free itself when it ends, so the handle may already be gone;
    // ChannelExists is asked before freeing it.
    if (testStream_ != 0 && AudioLib::ChannelExists(testStream_)) AudioLib::StreamFree(testStream_);
    testStream_ = 0;
    testChord_.Stop();
    outTestRunning_ = false;
    Command4_->setText(QStringLiteral("Test"));
}

void frmSetUpMidiDevice::MidiInTest() {
    const int row = List2_->currentRow();
    if (row < 0 || row > MidiInLast) return;
    Label2_->hide();
    const std::string error = MidiIn_Open(MidiInDevices[static_cast<std::size_t>(row)].DeviceID);
    if (!error.empty()) {
        ui::ShowError("Error initializing Midi In device\r\n" + error);
        return;
    }
    // The copy starts as all keys up, so the first key state other than 0 counts as a message.
    keyCopy_.fill(0);
    Timer1_.start();
}

void frmSetUpMidiDevice::MidiInTick() {
    // Compares each key with its copy and stops at the first difference. If note 60 goes from 0 to
    // 1, the label reports a note on and the device is closed. kMidiInKeys must not exceed the 129
    // places of keyCopy_.
    for (int note = 0; note < kMidiInKeys; ++note) {
        const std::int32_t state = MidiInKeyState[static_cast<std::size_t>(note)].load(std::memory_order_acquire);
        if (state == keyCopy_[static_cast<std::size_t>(note)]) continue;
        Label2_->setText(state == 1 ? QStringLiteral("Note on message received")
                                    : QStringLiteral("Note off message received"));
        Label2_->show();
        keyCopy_[static_cast<std::size_t>(note)] = state;
        // The first change ends the test.
        Timer1_.stop();
        MidiIn_Close();
        return;
    }
}

void frmSetUpMidiDevice::Ok() {
    const int out = List1_->currentRow();
    if (out < 0 || out > MidiOutLast) {
        ui::ShowWarning("Please select an Output device");
        return;
    }
    // Only the setting takes the new device; the session continues on keptDevice_, which is why
    // the message speaks of the next start.
    Global_MidiSetup_OutDevice = MidiOutDevices[static_cast<std::size_t>(out)].DeviceID;
    Global_BASSBufferSize = HScroll1_->value();
    Global_UseThreadEngine = Check1_->isChecked() ? 1 : 0;
    const int in = List2_->currentRow();
    // No chosen row is stored as -1, which Closing reads as no device. This must be set before
    // close(), as Closing reopens MIDI-in from it.
    Global_MidiSetup_InDevice = in >= 0 && in <= MidiInLast ? MidiInDevices[static_cast<std::size_t>(in)].DeviceID : -1;
    if (Global_MidiSetup_OutDevice != keptDevice_) ui::MsgBox("Changes will be applied next time you start Melvora");
    ActiveOutDevice = keptDevice_;
    OpenOutputDevice(keptDevice_, false);
    AudioEngine_SetBuffer();
    if (MsgServices().RebuildAudioRouting) MsgServices().RebuildAudioRouting(false, 0);
    close();
}

// The buffer length is the one setting changed before Ok, so it alone is put back: opened at 100
// and dragged to 40, it is 100 again.
void frmSetUpMidiDevice::Cancel() {
    Global_BASSBufferSize = keptBuffer_;
    AudioEngine_SetBuffer();
    close();
}

// QDialog calls this for Escape; going through Cancel gives the buffer length back there too.
void frmSetUpMidiDevice::reject() { Cancel(); }

void frmSetUpMidiDevice::Closing() {
    // The test's stream is freed before the output device is reopened below.
    EndOutputTest();
    Timer1_.stop();
    ReturnToMainWindows();
    MidiIn_Close();
    // The input poller's MIDI keyboard goes on with the configured device.
    if (inputHadMidiIn_) {
        // With -1 configured nothing is opened and the flag becomes false; it is true only when
        // opening returned no error text.
        MidiInOpenedByInput = Global_MidiSetup_InDevice != -1 && MidiIn_Open(Global_MidiSetup_InDevice).empty();
    }
    // Undoes what choosing a row or a test opened; after Cancel this is the only place that does.
    OpenOutputDevice(keptDevice_, false);
}

frmSetUpMidiDevice* ShowOutputDeviceDialog() {
    auto* window = new frmSetUpMidiDevice(MainWindowWidget());
    window->ShowApplicationModal();
    return window;
}

}  // namespace mvr
