#include "support/RecordingUi.h"

namespace mvr::test {

RecordingUi::RecordingUi() : previous_(ui::InstallUi(this)) {}

RecordingUi::~RecordingUi() { ui::InstallUi(previous_); }

ui::Answer RecordingUi::ShowMessage(const ui::Message& message) {
    messages.push_back(message);
    if (!answers.empty()) {
        const ui::Answer a = answers.front();
        answers.pop_front();
        return a;
    }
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

std::vector<std::string> RecordingUi::Texts() const {
    std::vector<std::string> out;
    for (const auto& m : messages) out.push_back(m.text);
    return out;
}

}  // namespace mvr::test
