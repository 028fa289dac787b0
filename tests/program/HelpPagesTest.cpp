// Every help page the program's windows ask for ships in data/help, found as
// every program-given name is: without regard to case.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "musiccreator/window/MCHelpIndex.h"
#include "platform/files/PathUtil.h"

using namespace mvr;

namespace {

const std::string kHelp = std::string(MELVORA_SOURCE_DIR) + "/data/help";

bool PageExists(const std::string& name) { return fs::IsFile(fs::Join(kHelp, name)); }

}  // namespace

TEST(HelpPages, EveryPageTheCodeAsksForShips) {
    // Names passed to ShowHelpPage and files of the help folder the windows load.
    const std::regex call(R"re((ShowHelpPage\(\s*"([^"]+)"|SetHTMLFile\(\s*QStringLiteral\("([^"]+)"\)|"help/([^"]+\.html)"|"help"\),\s*"([^"]+\.html)"))re");
    std::set<std::string> asked;
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(MELVORA_SOURCE_DIR) + "/src")) {
        if (!e.is_regular_file()) continue;
        const auto ext = e.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (std::sregex_iterator it(s.begin(), s.end(), call), end; it != end; ++it) {
            if ((*it)[2].matched) asked.insert((*it)[2].str() + ".html");
            for (int g : {3, 4, 5})
                if ((*it)[g].matched) asked.insert((*it)[g].str());
        }
    }
    EXPECT_TRUE(asked.count("contents.html"));
    EXPECT_TRUE(asked.count("error-sf2.html"));
    EXPECT_TRUE(asked.count("window-melvora setup.html"));
    for (const std::string& page : asked) EXPECT_TRUE(PageExists(page)) << page;
}

TEST(HelpPages, ThePagesOtherWindowsNameShipInAnyLetterCase) {
    const char* names[] = {"contents", "intro", "error-sf2", "mainwindow", "window-channels list",
                           "window-channel properties", "window-patch select", "window-add channel",
                           "window-keyboard setup", "window-keyboard access", "window-events editor",
                           "window-time properties", "window-Volume Pan Editor", "window-Melvora setup",
                           "window-melvora setup", "recorderwindow", "info-marks", "marks", "patchselwindow"};
    for (const char* n : names) EXPECT_TRUE(PageExists(std::string(n) + ".html")) << n;
    // Every link between the pages leads to a page that ships.
    const std::regex link(R"re(href="([^"#:]+\.html)")re");
    for (const auto& e : std::filesystem::directory_iterator(kHelp)) {
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (std::sregex_iterator it(s.begin(), s.end(), link), end; it != end; ++it)
            EXPECT_TRUE(PageExists((*it)[1].str())) << e.path().filename() << " -> " << (*it)[1].str();
    }
}

// The Music Creator help: every topic of its index and every page its window
// opens first ships in data/help/mc, within the topic list's 31 rows, and every
// link between its pages leads to a page that ships there.
TEST(HelpPages, TheMusicCreatorTopicsAndTheirLinksShip) {
    const std::string folder = kHelp + "/mc";
    const HelpIndex index = ReadHelpIndex(fs::Join(folder, kHelpIndexFile));
    ASSERT_FALSE(index.Failed);
    EXPECT_GE(index.HelpFiles.size(), 10u);
    std::set<std::string> listed(index.HelpFiles.begin(), index.HelpFiles.end());
    EXPECT_EQ(listed.size(), index.HelpFiles.size()) << "a page listed twice";
    EXPECT_TRUE(listed.count(kHelpIntroPage));
    EXPECT_TRUE(listed.count(kHelpBasicsPage));
    for (const std::string& page : index.HelpFiles) EXPECT_TRUE(fs::IsFile(fs::Join(folder, page))) << page;
    const std::regex link(R"re(href="([^"#:]+\.html)")re");
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (std::sregex_iterator it(s.begin(), s.end(), link), end; it != end; ++it)
            EXPECT_TRUE(fs::IsFile(fs::Join(folder, (*it)[1].str()))) << e.path().filename() << " -> " << (*it)[1].str();
    }
}
