#pragma once
// The windows' answer to what the model and the engines ask of the user: message
// boxes, input boxes, the console log, the screen's resolution, the clipboard and
// the pending window events.

#include "platform/ui/Ui.h"

class QWidget;

namespace mvr {

class QtUi : public ui::UiSeam {
public:
    ui::Answer ShowMessage(const ui::Message& message) override;
    std::optional<std::string> AskText(const ui::InputRequest& request) override;
    void ProcessEvents() override;
    void ConsoleLog(const std::string& line) override;
    bool OpenExternal(const std::string& address) override;
    std::optional<ui::ScreenInfo> Screen() override;
    void SetClipboardText(const std::string& text) override;
    ui::FileDialogResult ShowOpenDialog(const ui::FileDialogRequest& request) override;
    ui::FileDialogResult ShowSaveDialog(const ui::FileDialogRequest& request) override;
    ui::ColorDialogResult ShowColorDialog(ui::ColorDialogRequest& request) override;
    std::string BrowseForFolder(const std::string& prompt, const std::string& folder) override;

    // While on, no message or input box waits for the user: those open are closed
    // and later ones are not shown, each answering as closing it would; their texts
    // go to standard error. For a program asked to end before it is up.
    void DismissBoxes(bool on);

private:
    ui::FileDialogResult FileDialog(const ui::FileDialogRequest& request, bool save);
    bool dismiss_ = false;
};

// The window message boxes are owned by: the active window, else the main window.
QWidget* DialogOwner();

// The window that alone takes the user's keys and clicks while a long operation
// lets the pending window events run (the progress window of an export or an
// import, over the disabled main windows): the input of every other window of
// the program is dropped then, as a disabled window drops it, and Esc pressed in
// one of them goes to this window, which the operation said Esc stops. A modal
// box or a menu opened meanwhile takes its own input. nullptr (the default): the
// user's input waits for the main loop.
void SetLoopInputWindow(QWidget* window);

// The name filter a file dialog shows for a filter's description and its patterns
// (separated by ";"): "Midi Files (*.mid)" and "*.mid" give "Midi Files (*.mid)".
QString NameFilter(const std::string& description, const std::string& pattern);

// "\r\n" as the program writes line breaks, shown as one line break.
QString DisplayText(const std::string& text);

// A text as a box can lay it out at once: a line of more than 1024 characters
// keeps its start and end around "…", and of more than 100 lines the first and
// last 50 are kept.
QString LimitForDisplay(const QString& text);

}  // namespace mvr
