#pragma once
// A message-box seam for tests: records every message and input box shown, and
// answers from a script (or with the first button when the script is empty).

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Ui.h"

namespace mvr::test {

class RecordingUi : public ui::UiSeam {
public:
    RecordingUi();
    ~RecordingUi() override;

    ui::Answer ShowMessage(const ui::Message& message) override;
    std::optional<std::string> AskText(const ui::InputRequest& request) override;
    void ConsoleLog(const std::string& line) override { log.push_back(line); }
    bool OpenExternal(const std::string& address) override {
        opened.push_back(address);
        return true;
    }
    std::optional<ui::ScreenInfo> Screen() override { return screen; }
    void SetClipboardText(const std::string& text) override { clipboard.push_back(text); }
    ui::FileDialogResult ShowOpenDialog(const ui::FileDialogRequest& request) override {
        return AnswerFileDialog(request);
    }
    ui::FileDialogResult ShowSaveDialog(const ui::FileDialogRequest& request) override {
        return AnswerFileDialog(request);
    }
    ui::ColorDialogResult ShowColorDialog(std::int32_t InitialColor) override {
        colorDialogs.push_back(InitialColor);
        ui::ColorDialogResult result;
        if (colorAnswers.empty()) return result;
        const std::optional<std::int32_t> chosen = colorAnswers.front();
        colorAnswers.pop_front();
        if (chosen) result = ui::ColorDialogResult{*chosen, false};
        return result;
    }
    void ProcessEvents() override {
        ++eventRuns;
        if (onProcessEvents) onProcessEvents();
    }

    // Next answers to give, in order.
    std::deque<ui::Answer> answers;
    std::deque<std::optional<std::string>> textAnswers;

    // The paths the next file dialogs choose (an empty text cancels one); a
    // dialog with none left is cancelled. Each choice keeps the first filter.
    std::deque<std::string> fileAnswers;
    std::vector<ui::FileDialogRequest> fileDialogs;
    // The colours the next colour dialogs choose (nullopt cancels one; none left
    // cancels), and the colour each dialog opened on.
    std::deque<std::optional<std::int32_t>> colorAnswers;
    std::vector<std::int32_t> colorDialogs;

    std::vector<ui::Message> messages;
    std::vector<ui::InputRequest> inputs;
    std::vector<std::string> log;
    std::vector<std::string> opened;
    std::vector<std::string> clipboard;  // every text put on the clipboard
    int eventRuns = 0;                   // times pending window events were let run
    std::function<void()> onProcessEvents;  // what a pending window event does
    std::optional<ui::ScreenInfo> screen;

    // The texts of the messages shown, in order.
    std::vector<std::string> Texts() const;

private:
    ui::FileDialogResult AnswerFileDialog(const ui::FileDialogRequest& request);
    ui::UiSeam* previous_;
};

}  // namespace mvr::test
