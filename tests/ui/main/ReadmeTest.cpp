// The README as a new user follows it: every menu path it writes in backticks
// (`File > Export to > Wave (WAV) file...`) leads through the main window's
// menu bar to an item, and every key it writes in backticks (`Ctrl+R`, `Enter`,
// `F1`) is a shortcut of the window or one of the default hot keys. A menu path
// written outside backticks would escape the check, so none may be. Every window
// it names with the item that shows it bears the caption it names; and the
// menus the shipped help page of the main window lists are those of the bar.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMdiSubWindow>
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
#include "model/GlobalChannelsManager.h"
#include "model/ModelGlobals.h"
#include "program/MsgManager.h"
#include "support/OffscreenProgram.h"
#include "ui/channels/ChannelsList.h"

using namespace mvr;

namespace {

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The README as one text, its code blocks (fenced or indented by four blanks)
// blanked out whole, and where each of its lines starts in that text: a
// backticked span may run on to the next line.
struct ReadmeText {
    std::string text;
    std::vector<std::size_t> lineStarts;
    // The 1-based line of a place in the text.
    std::size_t LineOf(std::size_t at) const {
        return static_cast<std::size_t>(std::upper_bound(lineStarts.begin(), lineStarts.end(), at) - lineStarts.begin());
    }
};

ReadmeText ReadReadme() {
    ReadmeText r;
    bool fenced = false;
    for (const std::string& line : Lines(std::string(MELVORA_SOURCE_DIR) + "/README.md")) {
        r.lineStarts.push_back(r.text.size());
        if (line.rfind("```", 0) == 0) fenced = !fenced;
        r.text += fenced || line.rfind("    ", 0) == 0 ? std::string(line.size(), ' ') : line;
        r.text += '\n';
    }
    return r;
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
    // opens it (the items it makes as it shows are there); otherwise none, and
    // `missing` says where the path leaves the menus.
    QAction* ItemAt(const std::vector<QString>& path, std::string& missing) const {
        QList<QAction*> items = main->menuBar()->actions();
        QString walked = QStringLiteral("the menu bar");
        missing = "an empty path";
        for (std::size_t i = 0; i < path.size(); ++i) {
            QAction* found = nullptr;
            for (QAction* a : items)
                if (!a->isSeparator() && Shown(a) == path[i]) found = a;
            if (!found) {
                missing = "no \"" + path[i].toStdString() + "\" in " + walked.toStdString();
                return nullptr;
            }
            if (i + 1 == path.size()) {
                missing.clear();
                return found;
            }
            if (!found->menu()) {
                missing = "\"" + path[i].toStdString() + "\" opens no menu";
                return nullptr;
            }
            Q_EMIT found->menu()->aboutToShow();
            items = found->menu()->actions();
            walked = "\"" + path[i] + "\"";
        }
        return nullptr;
    }
    std::string FindPath(const std::vector<QString>& path) const {
        std::string missing;
        ItemAt(path, missing);
        return missing;
    }
    static std::vector<QString> PathOf(const std::string& span) {
        std::vector<QString> path;
        for (const QString& part : QString::fromStdString(span).split(QStringLiteral(" > "))) path.push_back(part.trimmed());
        return path;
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
    const ReadmeText readme = ReadReadme();
    ASSERT_FALSE(readme.text.empty());
    const std::string& text = readme.text;
    const std::set<std::string> keys = Keys();
    ASSERT_TRUE(keys.count("Ctrl+R") && keys.count("Enter")) << "the hot keys were not read";
    const auto lineOf = [&](std::size_t at) { return readme.LineOf(at); };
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
            const std::string missing = FindPath(PathOf(span));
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

// Every window the README names as `the "Caption" window (`Menu > Item`)` is the
// window that item shows or hides, and it bears that caption: a caption with
// "<channel>" while a channel of that name is selected, and the one the README
// adds as `; "Other" while no channel is selected` once none is.
TEST_F(ReadmeTest, EveryWindowItNamesBearsItsCaptionAndComesFromItsItem) {
    const ReadmeText readme = ReadReadme();
    const std::regex named(R"re("([^"]+)"\s+window\s+\(`([^`]+)`(?:;\s+"([^"]+)"\s+while\s+no\s+channel\s+is\s+selected)?)re");
    // A text as read: a line break inside it is a blank.
    const auto oneLine = [](const std::string& t) { return std::regex_replace(t, std::regex(R"( *\n *)"), " "); };
    // The windows shown now: top-level windows and the frame's child windows.
    const auto shownWindows = [] {
        std::set<QWidget*> shown;
        for (QWidget* w : QApplication::allWidgets())
            if ((w->isWindow() || qobject_cast<QMdiSubWindow*>(w)) && w->isVisible()) shown.insert(w);
        return shown;
    };
    std::int32_t channel = Const_NoValue;
    int windows = 0;
    for (std::sregex_iterator it(readme.text.begin(), readme.text.end(), named), end; it != end; ++it) {
        ++windows;
        const std::smatch& m = *it;
        const std::string where = "README.md:" + std::to_string(readme.LineOf(static_cast<std::size_t>(m.position(0)))) +
                                  ": \"" + oneLine(m[1].str()) + "\": ";
        std::string missing;
        QAction* item = ItemAt(PathOf(oneLine(m[2].str())), missing);
        ASSERT_NE(item, nullptr) << where << missing;
        // The window the item shows or hides, left shown.
        QWidget* window = nullptr;
        for (int turn = 0; turn < 2 && window == nullptr; ++turn) {
            const std::set<QWidget*> before = shownWindows();
            item->trigger();
            QApplication::processEvents();
            for (QWidget* w : shownWindows())
                if (!before.count(w)) window = w;
        }
        ASSERT_NE(window, nullptr) << where << "the item shows no window";
        QString caption = QString::fromStdString(oneLine(m[1].str()));
        if (caption.contains(QStringLiteral("<channel>"))) {
            if (channel == Const_NoValue) {
                channel = GetFreeChannelID();
                AddChannel(channel, false, -1, true, "Piano");
                main->ChannelsList1().AddNew_Channel(channel, true);
            }
            SendMsg(Msg_SelectChannel, channel);
            caption.replace(QStringLiteral("<channel>"), QStringLiteral("Piano"));
        }
        EXPECT_EQ(window->windowTitle().toStdString(), caption.toStdString()) << where;
        if (m[3].matched) {
            ASSERT_NE(channel, Const_NoValue) << where << "a caption without a channel, but none with one";
            SendMsg(Msg_DeleteChannel, channel);
            channel = Const_NoValue;
            EXPECT_EQ(window->windowTitle().toStdString(), oneLine(m[3].str())) << where;
        }
    }
    // The keyboard, marks, tempo and transport windows.
    EXPECT_GE(windows, 4);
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
