#pragma once
// A developer's window for the channel event list: its own event list shown in
// an events editor (made through the view factory; none without one), a check
// that the list stores QChords without loss, and a MIDI-file import of
// "temp.mid" from the temp folder. The debug-only "Test" button opens it.

#include <cstdint>
#include <memory>

#include <QWidget>

#include "model/ChannelClass.h"
#include "model/ViewInterfaces.h"

namespace mvr {

class MidiImport_Class;

class frmTestChannelClass : public QWidget {
    Q_OBJECT
public:
    explicit frmTestChannelClass(QWidget* parent = nullptr);
    ~frmTestChannelClass() override;

    ChannelClass& CC();
    // The embedded editor; nullptr without a view factory.
    EventsEditorView* Editor() const { return editor_.get(); }

private:
    void LoadData();
    void QChordCopyTest();
    void ImportTest();

    std::unique_ptr<ChannelClass> cc_;
    std::unique_ptr<MidiImport_Class> import_;
    std::unique_ptr<EventsEditorView> editor_;
};

}  // namespace mvr
