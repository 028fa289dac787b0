#pragma once
// The tempo window, "Tempo": one row per tempo change of the song, in beat
// order, with its position as bar and beat, its tempo, and a toolbar to step the
// tempo by 5 BPM and to delete the change; below them "Add tempo change". A tool
// window inside the main window's frame, kept for the program's whole run: the
// user's close hides it. Rows are made when first needed and hidden when not.

#include <QMdiSubWindow>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/ViewInterfaces.h"

class QFrame;
class QLabel;
class QLineEdit;
class QScrollBar;

namespace mvr {

namespace controls {
class CoolToolBar;
class wbButton;
}
class KeyPreview;

class frmTempo : public QMdiSubWindow, public TempoView {
    Q_OBJECT
public:
    static constexpr int kMaxInsideHeight = 201;

    explicit frmTempo(QWidget* parent = nullptr);
    ~frmTempo() override;

    // Gives the window its design size (as the frame's title bar and border
    // stand now); the first showing does it too.
    void SizeToDesign();

    // Rebuilds the rows from the tempo map.
    void Update_View() override;

    // The toolbar of row Row: 0 "+", 1 "-", 3 "Delete".
    void CoolToolBar1_ButtonClicked(std::int32_t Row, std::int32_t Button);
    // The position box (Text1) or the tempo box (Text2) of row Row was left or
    // confirmed with Enter.
    void Text1_Commit(std::int32_t Row);
    void Text2_Commit(std::int32_t Row);
    void AddTempoChange_Click();

    std::int32_t RowCount() const { return rowsShown_; }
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
        QLabel* Label1 = nullptr;
        QLineEdit* Text2 = nullptr;
        controls::CoolToolBar* CoolToolBar1 = nullptr;
    };
    void CreateRow(std::int32_t r);
    void PlaceRow(std::int32_t r);
    void ShowRow(std::int32_t r, bool visible);
    // The tempo change row r shows (the tag of its frame); nullopt when none.
    std::optional<std::int32_t> IdOfRow(std::int32_t r) const;
    void LayoutContent();
    void UpdateScrollBar();
    // "Invalid Value", the box's shown text put back first.
    void RefuseValue(QLineEdit* Box);

    QWidget* content_;
    QWidget* container_;
    QWidget* picture1_;
    QScrollBar* vscroll_;
    controls::wbButton* addTempo_;
    controls::wbButton* help_;
    std::vector<Row> rows_;
    std::int32_t rowsShown_ = 0;
    bool sized_ = false;
    bool committing_ = false;
    KeyPreview* keys_;
};

}  // namespace mvr
