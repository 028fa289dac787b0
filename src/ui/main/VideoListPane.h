#pragma once
// The video-tutorial panel at the bottom of the main window's left pane: the
// tutorials of the "videos" folder in Combo3, the chosen one's description in
// Label20, "Play" (starts the tutorial player on the chosen tutorial's script),
// "X" (closes the panel for good) and "Download more videos".

#include <QComboBox>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/process/Process.h"
#include "program/VideoList.h"

namespace mvr {

namespace controls {
class wbButton;
}

// The page "Download more videos" opens: the help's contents page beside the
// program (no web site offers more videos).
inline constexpr const char* kMoreVideosPage = "help/contents.html";

class VideoListPane : public QWidget {
public:
    explicit VideoListPane(QWidget* parent = nullptr);

    // Takes a read list and fills Combo3 with its items, selecting the one of
    // index 100 (which shows its description).
    void SetVideoList(VideoList List);
    const VideoList& List() const { return list_; }

    // Combo3's selection: the chosen entry's description, and its name as the
    // tutorial that "Play" starts.
    void Combo3_Click();
    // "Play": the tutorial player beside the program with the chosen tutorial's
    // script path as its one argument, not waited for; a failure is not told.
    void wbButton4_Click();
    // "X": hides the panel, keeps it closed at the next start, lays the pane out.
    void wbButton3_Click();
    // "Download more videos".
    void Label16_Click();

    // The tutorial "Play" starts (the Tag of Label20): empty until one is chosen.
    const std::string& Label20Tag() const { return label20Tag_; }

    QComboBox* Combo3() { return combo3_; }
    QLabel* Label20() { return label20_; }
    controls::wbButton* PlayButton() { return wbButton4_; }
    controls::wbButton* CloseButton() { return wbButton3_; }
    QLabel* Label16() { return label16_; }

    // Starts a program without waiting (process::StartDetached unless replaced).
    std::function<process::StartResult(const std::string& commandLine)> StartDetached = process::StartDetached;
    // Lays the left pane out again once "X" has hidden the panel.
    std::function<void()> Picture1_Resize;

private:
    VideoList list_;
    std::string label20Tag_;
    QComboBox* combo3_;
    QLabel* label20_;
    controls::wbButton* wbButton4_;
    controls::wbButton* wbButton3_;
    QLabel* label16_;
};

}  // namespace mvr
