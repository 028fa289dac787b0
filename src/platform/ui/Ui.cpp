#include "platform/ui/Ui.h"

#include <atomic>
#include <cstdio>

namespace mvr::ui {
namespace {

// Used before any window exists and in programs without windows.
class ConsoleUi final : public UiSeam {
public:
    Answer ShowMessage(const Message& message) override {
        std::fprintf(stderr, "%s: %s\n", message.title.c_str(), message.text.c_str());
        switch (message.buttons) {
            case Buttons::OK:
            case Buttons::OKCancel:
                return Answer::OK;
            case Buttons::YesNo:
            case Buttons::YesNoCancel:
                return Answer::Yes;
            case Buttons::RetryCancel:
                return Answer::Cancel;
            case Buttons::AbortRetryIgnore:
                return Answer::Abort;
        }
        return Answer::OK;
    }
    std::optional<std::string> AskText(const InputRequest&) override { return std::nullopt; }
};

ConsoleUi gConsoleUi;
std::atomic<UiSeam*> gSeam{nullptr};

}  // namespace

UiSeam* InstallUi(UiSeam* seam) { return gSeam.exchange(seam); }

UiSeam& Ui() {
    UiSeam* s = gSeam.load();
    return s != nullptr ? *s : gConsoleUi;
}

Answer MsgBox(const std::string& text, Buttons buttons, Icon icon, const std::string& title) {
    return Ui().ShowMessage(Message{text, title, icon, buttons});
}

std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                    const std::string& defaultText) {
    return Ui().AskText(InputRequest{prompt, title, defaultText});
}

namespace {
bool gProcessingEvents = false;
}  // namespace

void DoEvents() {
    if (gProcessingEvents) return;
    gProcessingEvents = true;
    struct Done {
        ~Done() { gProcessingEvents = false; }
    } done;
    Ui().ProcessEvents();
}

bool ProcessingEvents() { return gProcessingEvents; }

void SetClipboardText(const std::string& text) { Ui().SetClipboardText(text); }

FileDialogResult ShowOpenDialog(const FileDialogRequest& request) { return Ui().ShowOpenDialog(request); }
FileDialogResult ShowSaveDialog(const FileDialogRequest& request) { return Ui().ShowSaveDialog(request); }
ColorDialogResult ShowColorDialog(std::int32_t InitialColor) { return Ui().ShowColorDialog(InitialColor); }

}  // namespace mvr::ui
