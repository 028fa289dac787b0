#pragma once
// The marks window, "Marks": one row per mark of the song, sorted by start, each
// with its colour box, its name box and a toolbar to play from it, make it the
// recording area ("Load"), set it from the recording area ("Save") and delete
// it; below them "Select none", "Add new mark" and "?". A tool window inside the
// main window's frame, kept for the program's whole run: the user's close hides
// it. Rows are made when first needed and hidden when not.

#include <cstdint>
#include <string>
#include <vector>

#include "model/ViewInterfaces.h"
#include "ui/transport/SongListWindow.h"

class QFrame;
class QLineEdit;

namespace mvr {

class frmMarks : public SongListWindow, public MarksView {
    Q_OBJECT
public:
    explicit frmMarks(QWidget* parent = nullptr);
    ~frmMarks() override;

    // Rebuilds the rows from MarksTable.
    void Update_View() override;

    // The toolbar of row Row: 0 "Play", 1 "Load", 2 "Save", 3 "Delete".
    void CoolToolBar1_ButtonClicked(std::int32_t Row, std::int32_t Button) override;
    // The name box of row Row lost the focus.
    void Text1_LostFocus(std::int32_t Row);
    // The colour box of row Row was double-clicked.
    void Picture2_DblClick(std::int32_t Row);
    void AddNewMark_Click();
    void SelectNone_Click();

    // The slots of the listed marks in list order.
    std::vector<std::int32_t> ListedSlots() const;

protected:
    std::int32_t RowsMade() const override { return static_cast<std::int32_t>(rows_.size()); }
    void PlaceRow(std::int32_t r) override;
    void ShowRow(std::int32_t r, bool visible) override;
    void PlaceButtons(int Width, int Top) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        QFrame* Shape1 = nullptr;
        QLineEdit* Text1 = nullptr;
        QFrame* Picture2 = nullptr;
        controls::CoolToolBar* CoolToolBar1 = nullptr;
    };
    void CreateRow(std::int32_t r);
    // The mark slot row r shows (the tag of its frame); -1 when it shows no mark.
    std::int32_t SlotOfRow(std::int32_t r) const;

    controls::wbButton* selectNone_;
    controls::wbButton* addMark_;
    std::vector<Row> rows_;
};

// A new mark named Name over the recording area (nothing without one); a full
// marks table is said in a message box. True when the mark was asked for.
bool AddMarkAtRecordingArea(const std::string& Name);
// The recording area becomes mark Slot's, and the project has changed (nothing
// without a recording area or a mark in that slot). True when it changed.
bool SaveRecordingAreaToMark(std::int32_t Slot);

}  // namespace mvr
