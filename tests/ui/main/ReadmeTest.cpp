// The README as a new user follows it: every menu path it writes in backticks
// (`File > Export to > Wave (WAV) file...`) leads through the main window's
// menu bar to an item, and every key it writes in backticks (`Ctrl+R`, `Enter`,
// `F1`) is a shortcut of the window or one of the default hot keys. A menu path
// written outside backticks would escape the check, so none may be; and the
// menus the shipped help page of the main window lists are those of the bar.

#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "input/KeyAccessTable.h"
#include "support/OffscreenProgram.h"

using namespace mvr;

namespace {

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A caption as the user reads it: without the "&" that marks its access key.
QString Shown(const QAction* a) {
    QString text = a->text();
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// Whether a backticked text names a key: modifiers joined by "+", or one of the
// keys a keyboard labels by name, or a single letter or digit.
bool IsKeyText(const std::string& text) {
    static const std::regex key(
        R"(((Ctrl|Shift|Alt)\+)+.+|F([1-9]|1[0-9]|2[0-4])|Enter|Return|Esc|Escape|Tab|Space|Backspace|BackSpace|)"
        R"(Del|Delete|Ins|Insert|Home|End|Page Up|Page Down|PgUp|PgDown|[A-Z0-9])");
    return std::regex_match(text, key);
}

struct ReadmeTest : test::OffscreenProgram {
    void SetUp() override {
        OffscreenProgram::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start());
    }

    // The item at the end of the path, each menu on the way opened as a user
    // opens it (the items it makes as it shows are there); otherwise an empty
    // text saying where the path leaves the menus.
    std::string FindPath(const std::vector<QString>& path) const {
        QList<QAction*> items = main->menuBar()->actions();
        QString walked = QStringLiteral("the menu bar");
        for (std::size_t i = 0; i < path.size(); ++i) {
            QAction* found = nullptr;
            for (QAction* a : items)
                if (!a->isSeparator() && Shown(a) == path[i]) found = a;
            if (!found) return "no \"" + path[i].toStdString() + "\" in " + walked.toStdString();
            if (i + 1 == path.size()) return {};
            if (!found->menu()) return "\"" + path[i].toStdString() + "\" opens no menu";
            Q_EMIT found->menu()->aboutToShow();
            items = found->menu()->actions();
            walked = "\"" + path[i] + "\"";
        }
        return "an empty path";
    }

    // The keys the window answers: its actions' and shortcuts' key sequences,
    // and the hot keys (names as the key table gives them, "Ctrl+" for Ctrl).
    std::set<std::string> Keys() const {
        std::set<std::string> keys;
        for (const QAction* a : main->findChildren<QAction*>())
            for (const QKeySequence& k : a->shortcuts()) keys.insert(k.toString(QKeySequence::PortableText).toStdString());
        for (const QShortcut* s : main->findChildren<QShortcut*>())
            keys.insert(s->key().toString(QKeySequence::PortableText).toStdString());
        for (const KeyAccessEntry& e : KeyAccessTable()) {
            const std::string& name = KeyNames()[e.KeyCode];
            if (e.KeyCode == 0 || name.empty()) continue;
            std::string text;
            if (e.Shift & kShiftMask_Ctrl) text += "Ctrl+";
            if (e.Shift & kShiftMask_Shift) text += "Shift+";
            if (e.Shift & kShiftMask_Alt) text += "Alt+";
            keys.insert(text + name);
        }
        return keys;
    }
};

TEST_F(ReadmeTest, EveryBacktickedMenuPathAndKeyIsInTheProgram) {
    const std::string readme = std::string(MELVORA_SOURCE_DIR) + "/README.md";
    const std::vector<std::string> lines = Lines(readme);
    ASSERT_FALSE(lines.empty()) << readme;
    const std::set<std::string> keys = Keys();
    ASSERT_TRUE(keys.count("Ctrl+R") && keys.count("Enter")) << "the hot keys were not read";

    // A backticked span may run on to the next line: the text is read as one,
    // each span remembered with the line it starts on.
    std::string text;
    std::vector<std::size_t> lineStarts;
    bool fenced = false;
    for (const std::string& line : lines) {
        lineStarts.push_back(text.size());
        if (line.rfind("```", 0) == 0) fenced = !fenced;
        // Code blocks (fenced or indented by four blanks) are left out whole.
        text += fenced || line.rfind("    ", 0) == 0 ? std::string(line.size(), ' ') : line;
        text += '\n';
    }
    const auto lineOf = [&](std::size_t at) {
        return std::upper_bound(lineStarts.begin(), lineStarts.end(), at) - lineStarts.begin();
    };
    int paths = 0, keysNamed = 0;
    // Without backticks a menu path would not be checked: there is none.
    const auto noPathBetween = [&](std::size_t begin, std::size_t end) {
        const std::size_t p = text.find(" > ", begin);
        EXPECT_TRUE(p == std::string::npos || p >= end) << "README.md:" << lineOf(p) << ": a menu path outside backticks";
    };
    std::size_t from = 0;
    for (std::size_t open = text.find('`'); open != std::string::npos; open = text.find('`', from)) {
        noPathBetween(from, open);
        const std::size_t close = text.find('`', open + 1);
        ASSERT_NE(close, std::string::npos) << "README.md:" << lineOf(open) << ": a backtick left open";
        const std::string span =
            std::regex_replace(text.substr(open + 1, close - open - 1), std::regex(R"( *\n *)"), " ");
        from = close + 1;
        const std::string where = "README.md:" + std::to_string(lineOf(open)) + ": `" + span + "`: ";
        if (span.find(" > ") != std::string::npos) {
            std::vector<QString> path;
            for (const QString& part : QString::fromStdString(span).split(QStringLiteral(" > ")))
                path.push_back(part.trimmed());
            const std::string missing = FindPath(path);
            EXPECT_EQ(missing, "") << where << missing;
            ++paths;
        } else if (IsKeyText(span)) {
            EXPECT_TRUE(keys.count(span)) << where << "no menu item, shortcut or default hot key has this key";
            ++keysNamed;
        }
    }
    noPathBetween(from, text.size());
    // The README leads through the menus and names the keys of playing and recording.
    EXPECT_GE(paths, 20);
    EXPECT_GE(keysNamed, 8);
}

TEST_F(ReadmeTest, TheHelpPageOfTheMainWindowListsTheMenusOfTheBar) {
    const std::string page = std::string(MELVORA_SOURCE_DIR) + "/data/help/mainwindow.html";
    std::vector<std::string> listed;
    const std::regex item(R"(<li><b>([^<]+)</b>:)");
    for (const std::string& line : Lines(page))
        for (std::sregex_iterator it(line.begin(), line.end(), item), end; it != end; ++it) listed.push_back((*it)[1]);
    std::vector<std::string> bar;
    for (const QAction* a : main->menuBar()->actions()) bar.push_back(Shown(a).toStdString());
    EXPECT_EQ(listed, bar) << page;
}

}  // namespace
