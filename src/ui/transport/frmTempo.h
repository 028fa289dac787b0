#pragma once
// The tempo window, "Tempo": one row per tempo change of the song, in beat
// order, with its position as bar and beat, its tempo, and a toolbar to step the
// tempo by 5 BPM and to delete the change; below them "Add tempo change". A tool
// window inside the main window's frame, kept for the program's whole run: the
// user's close hides it. Rows are made when first needed and hidden when not.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/ViewInterfaces.h"
#include "ui/transport/SongListWindow.h"

class QFrame;
class QLabel;
class QLineEdit;

namespace mvr {

class frmTempo : public SongListWindow, public TempoView {
    Q_OBJECT
public:
    explicit frmTempo(QWidget* parent = nullptr);
    ~frmTempo() override;

    // Rebuilds the rows from the tempo map.
    void Update_View() override;

    // The toolbar of row Row: 0 "+", 1 "-", 3 "Delete".
    void CoolToolBar1_ButtonClicked(std::int32_t Row, std::int32_t Button) override;
    // The position box (Text1) or the tempo box (Text2) of row Row was left or
    // confirmed with Enter.
    void Text1_Commit(std::int32_t Row);
    void Text2_Commit(std::int32_t Row);
    void AddTempoChange_Click();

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
        QLabel* Label1 = nullptr;
        QLineEdit* Text2 = nullptr;
        controls::CoolToolBar* CoolToolBar1 = nullptr;
    };
    void CreateRow(std::int32_t r);
    // The tempo change row r shows (the tag of its frame); nullopt when none.
    std::optional<std::int32_t> IdOfRow(std::int32_t r) const;
    // The box Box of row r was left or confirmed: a changed text goes to Send
    // with the row's change; a text Send refuses is put back and said invalid.
    void CommitBox(std::int32_t r, QLineEdit* Row::*Box,
                   const std::function<bool(std::int32_t Id, const std::string& Text)>& Send);
    // "Invalid Value", the box's shown text put back first.
    void RefuseValue(QLineEdit* Box);

    controls::wbButton* addTempo_;
    std::vector<Row> rows_;
    bool committing_ = false;
};

}  // namespace mvr
