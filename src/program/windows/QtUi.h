#pragma once
// The windows' answer to what the model and the engines ask of the user: message
// boxes, input boxes, the console log, the screen's resolution, the clipboard and
// the pending window events.

#include "platform/ui/Ui.h"

class QWidget;

namespace mvr {

class QtUi final : public ui::UiSeam {
public:
    ui::Answer ShowMessage(const ui::Message& message) override;
    std::optional<std::string> AskText(const ui::InputRequest& request) override;
    void ProcessEvents() override;
    void ConsoleLog(const std::string& line) override;
    bool OpenExternal(const std::string& address) override;
    std::optional<ui::ScreenInfo> Screen() override;
    void SetClipboardText(const std::string& text) override;
};

// The window message boxes are owned by: the active window, else the main window.
QWidget* DialogOwner();

// "\r\n" as the program writes line breaks, shown as one line break.
QString DisplayText(const std::string& text);

}  // namespace mvr
