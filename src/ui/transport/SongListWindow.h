#pragma once
// What the marks and tempo windows share: a tool window inside the main
// window's frame, kept for the program's whole run (the user's close hides it).
// Its inside is a white list of rows above a row of buttons ending with "?";
// the rows are made when first needed and hidden when not, and the list scrolls
// with its bar once they no longer fit. The inside is never higher than its
// design height.

#include <QMdiSubWindow>
#include <QString>
#include <cstdint>

class QFrame;
class QScrollBar;

namespace mvr {

namespace controls {
class CoolToolBar;
class wbButton;
}

class SongListWindow : public QMdiSubWindow {
    Q_OBJECT
public:
    // The window's inside is never higher than this.
    static constexpr int kMaxInsideHeight = 201;

    // Gives the window its design size (as the frame's title bar and border
    // stand now); the first showing does it too.
    void SizeToDesign();

    // The toolbar of row Row was clicked on its button Button.
    virtual void CoolToolBar1_ButtonClicked(std::int32_t Row, std::int32_t Button) = 0;

    // The rows listed now.
    std::int32_t RowCount() const { return rowsShown_; }
    QWidget* ContainerPicture() const { return container_; }
    QWidget* Picture1() const { return picture1_; }
    QScrollBar* VScroll1() const { return vscroll_; }

protected:
    // Name is the window's object name (its inside is Name without "frm" and
    // "Content"), Title its caption, Width its inside's width, HelpPage the page
    // of its "?" button.
    SongListWindow(const QString& Name, const QString& Title, int Width, const char* HelpPage, QWidget* parent);

    // The rows made so far, and how row r is placed and shown.
    virtual std::int32_t RowsMade() const = 0;
    virtual void PlaceRow(std::int32_t r) = 0;
    virtual void ShowRow(std::int32_t r, bool visible) = 0;
    // Places the window's own buttons along the bottom, at Top, in an inside
    // Width pixels wide ("?" stands at the right end).
    virtual void PlaceButtons(int Width, int Top) = 0;

    // A button of the bottom row; an empty Tip leaves it without a tool tip.
    controls::wbButton* AddButton(const char* Name, const char* Caption, const char* Tip = "");
    // Row r's frame (Shape1_r) and its toolbar (CoolToolBar1_r, its clicks going
    // to CoolToolBar1_ButtonClicked), on the list.
    QFrame* NewRowFrame(std::int32_t r);
    controls::CoolToolBar* NewRowToolBar(std::int32_t r);
    // Rows 0..Rows-1 have been filled: the other rows are hidden, the list is as
    // high as its rows and the scroll bar follows.
    void ShowRows(std::int32_t Rows);
    controls::wbButton* HelpButton() const { return help_; }

    // What a row's frame or box keeps: its mark or change, the text it shows.
    static constexpr const char* kTagProperty = "Tag";
    static QString Tag(const QObject* o);

    static constexpr int kButtonsHeight = 22;
    static constexpr int kButtonSize = 16;

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void LayoutContent();
    void UpdateScrollBar();

    int width_;
    QWidget* content_;
    QWidget* container_;
    QWidget* picture1_;
    QScrollBar* vscroll_;
    controls::wbButton* help_;
    std::int32_t rowsShown_ = 0;
    bool sized_ = false;
};

}  // namespace mvr
