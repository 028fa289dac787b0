#pragma once
// "Set chord": a chord chosen from the seven of the song key ("Default
// chords:") or by note and chord type, with listening on an output.
//
// Opening (the chord ruler's "More chords..."): a new dialog each time,
//     auto* d = frmMC_SetChord::Open(arrangerWindow);
//     d->SetPreviousChord(Note, Type);   // the bar before's chord, -1 for none
//     d->LoadChords(KeyNote, KeyMode);
//     ConnectCommand(d, &frmMC_SetChord::Closed, this, [](int ExitValue, int Note, int Type) { ... });
// It shows window-modal over its owner (the owner and the windows above it take
// no input until it closes) and unloads when it closes. Closed is raised once,
// however it closes: ExitValue 1 after "Ok" (or Enter, or a double click on a
// default chord), else 0 ("Cancel", Esc, the close box); Note and Type are the
// current chord.
// Do not disable the owner or the main window around it (DisableMainWindows):
// a disabled owner disables the dialog too. Window modality already keeps the
// owner and the windows above it (the main window, the arranger's parent) from
// input until the dialog closes, and gives them back then.

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "musiccreator/window/ChordDialogLogic.h"
#include "ui/program/UnloadingDialog.h"

class QListWidget;
class QPushButton;
class QTimer;

namespace mvr {

class frmMC_SetChord : public UnloadingDialog {
    Q_OBJECT
public:
    // Clock and output defaults: the program's millisecond clock and the MIDI outputs.
    explicit frmMC_SetChord(QWidget* owner, ChordListening::Clock Now = {}, ChordListening::NoteSender Send = {},
                            ChordListening::OutputSilencer Silence = {});
    ~frmMC_SetChord() override;

    // A new dialog owned by Owner, centred on it and shown window-modal.
    static frmMC_SetChord* Open(QWidget* Owner, ChordListening::Clock Now = {},
                                ChordListening::NoteSender Send = {}, ChordListening::OutputSilencer Silence = {});

    // Fills the in-key chords and "Default chords:".
    void LoadChords(std::int32_t SongKey, std::int32_t KeyMode);
    // The chord of the bar before the clicked one: with Note -1 (bar 0, or a
    // bar before without a chord) "Play Previous" stays disabled; else it reads
    // "Play previous (" + the chord's name + ")" and is enabled.
    void SetPreviousChord(std::int32_t Note, std::int32_t Type);
    // "Play previous (" + Name + ")" on "Play Previous", which it enables.
    void SetPlayPreviousCaption(const QString& ChordName);

    // Output used for listening.
    std::int32_t WChannel = 0;
    std::int32_t PreviousChordNote = -1;
    std::int32_t PreviousChordType = -1;
    std::int32_t CurrentChordNote = 0;
    std::int32_t CurrentChordType = 0;

    QListWidget* List1() const { return List1_; }  // "Default chords:"
    QListWidget* List2() const { return List2_; }  // "Chord Type:"
    QListWidget* List3() const { return List3_; }  // "Note:"
    QTimer* PlayTimer() const { return PlayTimer_; }
    // The listening timer's handler.
    void PlayTimer_Timer();

Q_SIGNALS:
    void Closed(int ExitValue, int ChordNote, int ChordType);

protected:
    void Closing() override;

private:
    void DefaultChosen();
    void NoteOrTypeChosen();
    void Ok();
    void Play(std::int32_t Root, std::int32_t Type);

    QListWidget* List1_;
    QListWidget* List2_;
    QListWidget* List3_;
    QPushButton* Command1_;
    QPushButton* Command2_;
    QTimer* PlayTimer_;
    std::array<InKeyChord, 7> inKey_{};
    std::unique_ptr<ChordListening> listening_;
    std::int32_t ExitValue = 0;
    bool selecting_ = false;
};

}  // namespace mvr
