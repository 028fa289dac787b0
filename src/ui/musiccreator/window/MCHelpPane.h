#pragma once
// The Music Creator window's help pane: the caption "Help", the topic list
// `Combo5` ("Topics"), the close button "X" (`wbButton5`) and the page browser
// `WebBrowser1` showing pages of "help\mc" under the program folder.
//
// The window embeds one pane, calls LoadHelpIndex once when it loads (which
// also sends the browser to an empty page), and shows pages with SetHelpFile
// (its LoadHelp_BasedOnChannels passes kHelpIntroPage or kHelpBasicsPage).
// PageLoaded is the page-loaded notification (after the topic list followed
// the page); CloseClicked comes after "X" cleared Global_MC_ShowHelp, for the
// window to lay itself out again without the pane.

#include <QString>
#include <QUrl>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QTextBrowser;

namespace mvr {
namespace controls {
class wbButton;
}

class MCHelpPane : public QWidget {
    Q_OBJECT
public:
    explicit MCHelpPane(QWidget* parent = nullptr);

    // Empties the page, then fills the topic list from "help\mc\index.txt";
    // on failure "Error loading the help index" (error icon) and the topics
    // read so far stay.
    void LoadHelpIndex();
    // Shows page HtmlFile of "help\mc" unless it is the page shown already
    // (compared without regard to case).
    void SetHelpFile(const QString& HtmlFile);
    // The file name of the page shown ("" for the empty page).
    QString CurrentPage() const;
    // How many times a page was sent to the browser.
    std::int32_t Navigations() const { return navigations_; }

    const std::vector<std::string>& HelpFiles() const { return helpFiles_; }
    QComboBox* Combo5() const { return Combo5_; }
    QTextBrowser* WebBrowser1() const { return WebBrowser1_; }
    controls::wbButton* wbButton5() const { return wbButton5_; }

Q_SIGNALS:
    void PageLoaded(const QUrl& Address);
    void CloseClicked();

private:
    void TopicChosen(int Row);
    void DocumentComplete(const QUrl& Address);

    QLabel* caption_;
    QComboBox* Combo5_;
    controls::wbButton* wbButton5_;
    QTextBrowser* WebBrowser1_;
    std::vector<std::string> helpFiles_;
    QUrl shown_;
    std::int32_t navigations_ = 0;
};

}  // namespace mvr
