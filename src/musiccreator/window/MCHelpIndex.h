#pragma once
// The Music Creator help: pages in the folder "help\mc" under the program folder
// and its topic index "index.txt", one topic a line: a title, ";", a page file
// name. Lines are trimmed; empty lines and lines that do not split into exactly
// two parts at ";" are skipped; both parts are trimmed. At most 31 topics.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mvr {

inline constexpr std::int32_t kHelpTopicSlots = 31;
inline constexpr const char* kHelpIndexFile = "index.txt";
inline constexpr const char* kHelpIndexError = "Error loading the help index";
// The pages the window shows first: without accompaniment channels, and with.
inline constexpr const char* kHelpIntroPage = "intro.html";
inline constexpr const char* kHelpBasicsPage = "basics.html";

struct HelpIndex {
    std::vector<std::string> Titles;     // the topic list's rows
    std::vector<std::string> HelpFiles;  // the page of each row
    // The file could not be read, or a 32nd topic would not fit; the topics
    // read before stay.
    bool Failed = false;
};

// The topics of the index's text (Windows-1252).
HelpIndex ParseHelpIndex(std::string_view Text);
// The index file at Path; Failed when it is missing or unreadable.
HelpIndex ReadHelpIndex(const std::string& Path);

// The folder of the Music Creator help pages, and a page's path in it (found
// without regard to case).
std::string MCHelpFolder();
std::string MCHelpPagePath(std::string_view HtmlFile);

// The text after the last "\" or "/" of Text (all of Text without either).
std::string Help_FileNameOfURL(std::string_view Text);
// The first topic whose page is the page of Address (compared without regard
// to case); -1 when none is.
std::int32_t HelpTopicOfAddress(const std::vector<std::string>& HelpFiles, std::string_view Address);

}  // namespace mvr
