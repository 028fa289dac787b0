#include "program/ListPickerLogic.h"

namespace mvr {
namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return s;
}

std::string Trim(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    const auto b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

}  // namespace

std::int32_t ListPickerLogic::TypeAhead(const std::string& Text) const {
    const std::string text = Trim(Lower(Text));
    if (text.empty()) return -1;
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find(' ', start);
        const std::string w = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!w.empty()) words.push_back(w);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    for (std::size_t i = 0; i < Items.size(); ++i) {
        const std::string item = Lower(Items[i]);
        bool all = true;
        for (const std::string& w : words) all = all && item.find(w) != std::string::npos;
        if (all) return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::int32_t ListPickerLogic::ExactMatch(const std::string& Text) const {
    const std::string text = Trim(Lower(Text));
    if (text.empty()) return -1;
    for (std::size_t i = 0; i < Items.size(); ++i)
        if (Lower(Items[i]) == text) return static_cast<std::int32_t>(i);
    return -1;
}

ListPickerLogic::Choice ListPickerLogic::Ok(const std::string& Text, std::int32_t Selected) const {
    if (const std::int32_t exact = ExactMatch(Text); exact >= 0) return {true, exact, false};
    if (Selected >= 0 || AllowNew) return {true, Selected >= 0 ? Selected : kListPickNew, false};
    return {false, kListPickCancelled, true};
}

ListPickerLogic::Choice ListPickerLogic::EnterInText(const std::string& Text, std::int32_t Selected) const {
    if (Trim(Text).empty()) return {};
    if (const std::int32_t exact = ExactMatch(Text); exact >= 0) return {true, exact, false};
    if (AllowNew) return {true, kListPickNew, false};
    if (Selected >= 0) return {true, Selected, false};
    return {};
}

}  // namespace mvr
