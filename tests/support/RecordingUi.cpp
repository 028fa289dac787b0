/*
 * Takes the place of the installed user interface for as long as the object lives. Each request is
 * recorded before an answer is looked up, so a test also sees the dialogs that were cancelled.
 * Scripted answers leave the front of their queue one per call. Objects that overlap must be
 * destroyed in reverse order of construction, since each puts back the seam it replaced.
 */
#include "support/RecordingUi.h"

namespace mvr::test {

RecordingUi::RecordingUi() : previous_(ui::InstallUi(this)) {}

RecordingUi::~RecordingUi() { ui::InstallUi(previous_); }

ui::Answer RecordingUi::ShowMessage(const ui::Message& message) {
    messages.push_back(message);
    if (onShowMessage) return onShowMessage(message);
    if (!answers.empty()) {
        const ui::Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    // A YesNoCancel box is answered Yes here, so a test that wants No or Cancel has to script it.
    switch (message.buttons) {
        case ui::Buttons::YesNo:
        case ui::Buttons::YesNoCancel:
            return ui::Answer::Yes;
        case ui::Buttons::RetryCancel:
            return ui::Answer::Retry;
        case ui::Buttons::AbortRetryIgnore:
            return ui::Answer::Abort;
        default:
            return ui::Answer::OK;
    }
}

std::optional<std::string> RecordingUi::AskText(const ui::InputRequest& request) {
    inputs.push_back(request);
    if (!textAnswers.empty()) {
        auto a = textAnswers.front();
        textAnswers.pop_front();
        return a;
    }
    return std::nullopt;
}

ui::FileDialogResult RecordingUi::AnswerFileDialog(const ui::FileDialogRequest& request) {
    fileDialogs.push_back(request);
    ui::FileDialogResult result;
    // Both early returns leave filterAnswers alone, so a queued filter waits for the next dialog
    // that chooses a path.
    if (fileAnswers.empty()) return result;
    const std::string path = fileAnswers.front();
    fileAnswers.pop_front();
    if (path.empty()) return result;
    // The folder keeps its trailing slash: "/tmp/a/song.mvr" splits into "/tmp/a/" and "song.mvr",
    // while a bare "song.mvr" gives an empty folder.
    const std::size_t slash = path.find_last_of('/');
    result.Folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    result.FileNames = {slash == std::string::npos ? path : path.substr(slash + 1)};
    result.Count = 1;
    result.Cancelled = false;
    result.FilterIndex = 1;
    if (!filterAnswers.empty()) {
        result.FilterIndex = filterAnswers.front();
        filterAnswers.pop_front();
    }
    return result;
}

ui::ColorDialogResult RecordingUi::ShowColorDialog(ui::ColorDialogRequest& request) {
    colorDialogs.push_back(request);
    // Written back even when the dialog is then cancelled; the copy recorded above still holds the
    // colours the caller passed in.
    if (customColorsChosen) request.customColors = *customColorsChosen;
    ui::ColorDialogResult result;
    if (colorAnswers.empty()) return result;
    const auto a = colorAnswers.front();
    colorAnswers.pop_front();
    if (!a) return result;
    result.Color = *a;
    result.Cancelled = false;
    return result;
}

std::vector<std::string> RecordingUi::Texts() const {
    std::vector<std::string> out;
    for (const auto& m : messages) out.push_back(m.text);
    return out;
}

}  // namespace mvr::test
