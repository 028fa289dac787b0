#pragma once
// A developer's window for the channel event list: its own event list shown in
// the events editor control it embeds, a check
// that the list stores QChords without loss, and a MIDI-file import of
// "temp.mid" from the temp folder. The debug-only "Test" button opens it.

#include <cstdint>
#include <memory>

#include <QWidget>

#include "model/ChannelClass.h"
#include "model/ViewInterfaces.h"

namespace mvr {

class MidiImport_Class;
class EventsEditorCtrl;

class frmTestChannelClass : public QWidget {
    Q_OBJECT
public:
    explicit frmTestChannelClass(QWidget* parent = nullptr);
    ~frmTestChannelClass() override;

    ChannelClass& CC();
    // The embedded editor control (EventsEditorCtrl1).
    EventsEditorCtrl* Editor() const { return editor_; }

private:
    void LoadData();
    void QChordCopyTest();
    void ImportTest();

    std::unique_ptr<ChannelClass> cc_;
    std::unique_ptr<MidiImport_Class> import_;
    EventsEditorCtrl* editor_ = nullptr;
};

}  // namespace mvr
