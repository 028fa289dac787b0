#pragma once
// Sets a window up in the MDI frame with its title held back until the set-up
// is done. A sub-window with a title elides the title text again for every step
// of its placing in a frame (each parent change, window-flags change and size
// constraint update measures the title bar about fifteen times); with the title
// given last it is elided once. The size constraints the set-up asked for (a
// posted layout request) are measured before the title comes back, as they do
// not depend on it. What the window ends with is the same: its title, flags,
// geometry and visibility.

#include <QString>

class QWidget;

namespace mvr {

class TitleGivenLast {
public:
    // `Window` is the sub-window, or the widget that becomes one (whose title
    // the sub-window takes).
    explicit TitleGivenLast(QWidget* Window);
    ~TitleGivenLast();
    TitleGivenLast(const TitleGivenLast&) = delete;
    TitleGivenLast& operator=(const TitleGivenLast&) = delete;

private:
    QWidget* window_;
    QString title_;
};

}  // namespace mvr
