#pragma once
// "Pattern Selection": a drum pattern file chosen by group and name, heard at a
// chosen tempo with any of its optional hits.
//
// Opening (the drums part box's "Browse..."): a new browser each time,
//     auto* b = frmMC_DrumsPatBrowser::Open(arrangerWindow);
//     ConnectCommand(b, &frmMC_DrumsPatBrowser::Closed, box, [b](bool PatSelected, const QString& FileName) {
//         ... b->OptionalChecked(i) for i 0..4 ...
//     });
// It shows window-modal over its owner (the owner and the main window above it
// take no input until it closes) and unloads when it closes. Closed is raised
// once, however it closes; inside the handler the five optional-hit boxes can
// still be read. "Ok" at a tempo other than the project's asks once whether to
// change the project tempo (message 1302 on Yes). Enter is "Ok" (in the tempo
// box it takes the tempo typed), Esc "Cancel".
// Do not disable the owner or the main window around it (DisableMainWindows):
// a disabled owner disables the dialog too. Window modality already keeps the
// owner and the windows above it (the main window, the arranger's parent) from
// input until the dialog closes, and gives them back then.

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "musiccreator/window/DrumPatternBrowserLogic.h"
#include "ui/program/UnloadingDialog.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace mvr {

class KeyPreview;

class frmMC_DrumsPatBrowser : public UnloadingDialog {
    Q_OBJECT
public:
    // Clock defaults to the program's millisecond clock.
    explicit frmMC_DrumsPatBrowser(QWidget* owner, DrumPatternListening::Clock Now = {});
    ~frmMC_DrumsPatBrowser() override;

    // A new browser owned by Owner, loaded, centred on it and shown window-modal.
    static frmMC_DrumsPatBrowser* Open(QWidget* Owner, DrumPatternListening::Clock Now = {});

    // Optional hit box i (0..4) ticked.
    bool OptionalChecked(std::int32_t i) const;

    // The answer.
    bool PatSelected = false;
    QString FileName;

    const DrumPatternNames& Names() const { return names_; }
    const DrumPatternListening& Listening() const { return listening_; }
    QListWidget* List1() const { return List1_; }  // "Group:"
    QListWidget* List2() const { return List2_; }  // "Pattern:"
    QTimer* PlayTimer() const { return PlayTimer_; }
    // The listening timer's handler.
    void PlayTimer_Timer();

Q_SIGNALS:
    void Closed(bool PatSelected, const QString& FileName);

protected:
    void Closing() override;

private:
    void Load();
    void GroupChosen(int Row);
    void PatternChosen(int Row);
    void PlayClicked();
    void StopListening();
    void TakeTempo(std::int32_t Delta);
    void Ok();
    std::array<bool, kBrowserOptionalHits> OptionalStates() const;

    DrumPatternNames names_;
    DrumPatternListening listening_;
    std::vector<std::int32_t> rowMap_;
    std::int32_t chosenEntry_ = -1;
    QListWidget* List1_;
    QListWidget* List2_;
    QPushButton* Command3_;
    QCheckBox* Check1_;
    std::array<QCheckBox*, kBrowserOptionalHits> Check2_{};
    QLineEdit* Text1_;
    QTimer* PlayTimer_;
    KeyPreview* preview_;
};

}  // namespace mvr
