// The Music Creator help index on arbitrary bytes: at most 31 topics, each a
// title and a page name without ";" or line breaks and trimmed of blanks; a
// 32nd topic fails with the first 31 kept; every page's topic is found again
// from an address naming it, the first of equal names winning.

#include <cstdint>
#include <string>
#include <string_view>

#include "../FuzzSupport.h"
#include "musiccreator/window/MCHelpIndex.h"
#include "platform/text/Encoding.h"

namespace {

using mvr::fuzz::Require;

bool Clean(const std::string& s) {
    if (s.find_first_of(";\r\n") != std::string::npos) return false;
    return s.empty() || (s.front() != ' ' && s.back() != ' ');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const mvr::HelpIndex index = mvr::ParseHelpIndex(bytes);
    Require(index.Titles.size() == index.HelpFiles.size());
    Require(index.HelpFiles.size() <= static_cast<std::size_t>(mvr::kHelpTopicSlots));
    Require(!index.Failed || index.HelpFiles.size() == static_cast<std::size_t>(mvr::kHelpTopicSlots));
    for (std::size_t i = 0; i < index.HelpFiles.size(); ++i) {
        Require(Clean(index.Titles[i]) && Clean(index.HelpFiles[i]));
        const std::string& page = index.HelpFiles[i];
        if (page.find_first_of("\\/") != std::string::npos) continue;
        const std::int32_t topic = mvr::HelpTopicOfAddress(index.HelpFiles, "file:///opt/help/mc/" + page);
        Require(topic >= 0 && topic <= static_cast<std::int32_t>(i));
        Require(mvr::text::EqualsNoCase(index.HelpFiles[static_cast<std::size_t>(topic)], page));
    }
    const std::string name = mvr::Help_FileNameOfURL(bytes);
    Require(name.size() <= size && name.find_first_of("\\/") == std::string::npos);
    Require(bytes.substr(size - name.size()) == name);
    return 0;
}
