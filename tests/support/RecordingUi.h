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
    ui::ColorDialogResult ShowColorDialog(ui::ColorDialogRequest& request) override;
    std::string BrowseForFolder(const std::string& prompt, const std::string& folder) override {
        folderPrompts.push_back(prompt);
        folderStarts.push_back(folder);
        if (folderAnswers.empty()) return {};
        std::string a = folderAnswers.front();
        folderAnswers.pop_front();
        return a;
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
    // Every file dialog asked for, with the folder it opened in and its name.
    std::vector<ui::FileDialogRequest> fileDialogs;
    // The filter each chosen path was chosen with (1 when none is left).
    std::deque<int> filterAnswers;
    // Colour dialogs: the colour chosen (nullopt cancels), and custom colours the
    // user defines in it (written back when set).
    std::deque<std::optional<std::uint32_t>> colorAnswers;
    std::optional<std::vector<std::uint32_t>> customColorsChosen;
    std::vector<ui::ColorDialogRequest> colorDialogs;
    // Folder browsers: the folders chosen (empty cancels) and the prompts shown.
    std::deque<std::string> folderAnswers;
    std::vector<std::string> folderPrompts;
    std::vector<std::string> folderStarts;  // the folder each browser opened in

    std::vector<ui::Message> messages;
    std::vector<ui::InputRequest> inputs;
    std::vector<std::string> log;
    std::vector<std::string> opened;
    std::vector<std::string> clipboard;  // every text put on the clipboard
    int eventRuns = 0;                   // times pending window events were let run
    std::function<void()> onProcessEvents;  // what a pending window event does
    // When set, each message, once recorded, is shown by it (a real box, say)
    // and answered as it answers, the scripted answers left alone.
    std::function<ui::Answer(const ui::Message&)> onShowMessage;
    std::optional<ui::ScreenInfo> screen;

    // The texts of the messages shown, in order.
    std::vector<std::string> Texts() const;

private:
    ui::FileDialogResult AnswerFileDialog(const ui::FileDialogRequest& request);
    ui::UiSeam* previous_;
};

}  // namespace mvr::test
