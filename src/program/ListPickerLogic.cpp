/*
 * Maps typed text and a list selection to an entry index. Ok and EnterInText both ask ExactMatch
 * first, so a fully typed name beats the selected entry; TypeAhead is a looser search that neither
 * of them calls.
 */
#include "program/ListPickerLogic.h"

#include "platform/text/Encoding.h"

namespace mvr {

std::int32_t ListPickerLogic::TypeAhead(const std::string& Text) const {
    const std::string text = text::TrimBlanks(text::ToLower(Text));
    if (text.empty()) return -1;
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find(' ', start);
        const std::string w = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Two blanks in a row give an empty word, which is dropped.
        if (!w.empty()) words.push_back(w);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    for (std::size_t i = 0; i < Items.size(); ++i) {
        const std::string item = text::ToLower(Items[i]);
        bool all = true;
        // Words may match anywhere in an entry, so "pi gr" finds "Grand Piano".
        for (const std::string& w : words) all = all && item.find(w) != std::string::npos;
        if (all) return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::int32_t ListPickerLogic::ExactMatch(const std::string& Text) const {
    const std::string text = text::TrimBlanks(text::ToLower(Text));
    if (text.empty()) return -1;
    for (std::size_t i = 0; i < Items.size(); ++i)
        if (text::ToLower(Items[i]) == text) return static_cast<std::int32_t>(i);
    return -1;
}

ListPickerLogic::Choice ListPickerLogic::Ok(const std::string& Text, std::int32_t Selected) const {
    if (const std::int32_t exact = ExactMatch(Text); exact >= 0) return {true, exact, false};
    // The selection outranks a new name here, whereas EnterInText tries AllowNew before the
    // selection.
    if (Selected >= 0 || AllowNew) return {true, Selected >= 0 ? Selected : kListPickNew, false};
    return {false, kListPickCancelled, true};
}

ListPickerLogic::Choice ListPickerLogic::EnterInText(const std::string& Text, std::int32_t Selected) const {
    // Blank text chooses nothing even with an entry selected; the default Choice is Stay without a
    // warning.
    if (text::TrimBlanks(Text).empty()) return {};
    if (const std::int32_t exact = ExactMatch(Text); exact >= 0) return {true, exact, false};
    if (AllowNew) return {true, kListPickNew, false};
    if (Selected >= 0) return {true, Selected, false};
    return {};
}

}  // namespace mvr
