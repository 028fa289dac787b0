#pragma once
// The window shown at start-up while the synthesizer is the output and the
// default SoundFont list names no usable file: it explains the problem and
// offers three ways out (the MIDI mapper for this run, a SoundFont file of the
// user's, or closing the program to download one).

#include <QDialog>

class QPushButton;
class QTextBrowser;

namespace mvr {

// Where the download button sends the browser: Debian's page of its General
// MIDI SoundFont package.
inline constexpr const char* kSoundFontDownloadAddress = "https://packages.debian.org/stable/fluid-soundfont-gm";

class frmSF2Error : public QDialog {
    Q_OBJECT
public:
    explicit frmSF2Error(QWidget* owner = nullptr);

    // Set by the first two ways out; the start-up waits for it.
    bool Closed = false;
    // Set by the third: the program must end.
    bool EndProgram = false;

    // Closes the window for good (the start-up's unload).
    void Unload();
    QTextBrowser* Browser() const { return browser_; }

Q_SIGNALS:
    // Closed or EndProgram was set.
    void Finished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void UseMidiMapper();
    void BrowseForFile();
    void Download();

    QTextBrowser* browser_;
    bool unloading_ = false;
};

// One pass of the start-up's SoundFont check: shows the window and waits, letting
// window events run, until one of its ways out is taken, then unloads it. True
// when the start-up goes on (the list is read again), false when the program
// must end.
bool RunSoundFontErrorWindow(QWidget* owner);

}  // namespace mvr
