#pragma once
// The marks window, "Marks": one row per mark of the song, sorted by start, each
// with its colour box, its name box and a toolbar to play from it, make it the
// recording area ("Load"), set it from the recording area ("Save") and delete
// it; below them "Select none", "Add new mark" and "?". A tool window inside the
// main window's frame, kept for the program's whole run: the user's close hides
// it. Rows are made when first needed and hidden when not.

#include <QMdiSubWindow>
#include <cstdint>
#include <string>
#include <vector>

#include "model/ViewInterfaces.h"

class QFrame;
class QLineEdit;
class QScrollBar;

namespace mvr {

namespace controls {
class CoolToolBar;
class wbButton;
}
class KeyPreview;

class frmMarks : public QMdiSubWindow, public MarksView {
    Q_OBJECT
public:
    // The window's inside is never higher than this.
    static constexpr int kMaxInsideHeight = 201;

    explicit frmMarks(QWidget* parent = nullptr);
    ~frmMarks() override;

    // Gives the window its design size (as the frame's title bar and border
    // stand now); the first showing does it too.
    void SizeToDesign();

    // Rebuilds the rows from MarksTable.
    void Update_View() override;

    // The toolbar of row Row: 0 "Play", 1 "Load", 2 "Save", 3 "Delete".
    void CoolToolBar1_ButtonClicked(std::int32_t Row, std::int32_t Button);
    // The name box of row Row lost the focus.
    void Text1_LostFocus(std::int32_t Row);
    // The colour box of row Row was double-clicked.
    void Picture2_DblClick(std::int32_t Row);
    void AddNewMark_Click();
    void SelectNone_Click();

    // The rows listed now, and the slots of their marks in list order.
    std::int32_t RowCount() const { return rowsShown_; }
    std::vector<std::int32_t> ListedSlots() const;
    QWidget* ContainerPicture() const { return container_; }
    QWidget* Picture1() const { return picture1_; }
    QScrollBar* VScroll1() const { return vscroll_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        QFrame* Shape1 = nullptr;
        QLineEdit* Text1 = nullptr;
        QFrame* Picture2 = nullptr;
        controls::CoolToolBar* CoolToolBar1 = nullptr;
    };
    void CreateRow(std::int32_t r);
    void PlaceRow(std::int32_t r);
    void ShowRow(std::int32_t r, bool visible);
    // The mark slot row r shows (the tag of its frame); -1 when it shows no mark.
    std::int32_t SlotOfRow(std::int32_t r) const;
    void LayoutContent();
    void UpdateScrollBar();

    QWidget* content_;
    QWidget* container_;
    QWidget* picture1_;
    QScrollBar* vscroll_;
    controls::wbButton* selectNone_;
    controls::wbButton* addMark_;
    controls::wbButton* help_;
    std::vector<Row> rows_;
    std::int32_t rowsShown_ = 0;
    bool sized_ = false;
    KeyPreview* keys_;
};

// A new mark named Name over the recording area (nothing without one); a full
// marks table is said in a message box. True when the mark was asked for.
bool AddMarkAtRecordingArea(const std::string& Name);
// The recording area becomes mark Slot's, and the project has changed (nothing
// without a recording area or a mark in that slot). True when it changed.
bool SaveRecordingAreaToMark(std::int32_t Slot);

}  // namespace mvr
