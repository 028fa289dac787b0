#pragma once
// The VST list dialog ("VSTs"): which loadable plug-ins of the VST list the
// plug-in menus offer, and under which names. One checked row per loadable
// entry (name, "Instrument" or "Dsp", path); F2 renames the selected row, a
// header click sorts by that column. A file the last probe could not load has
// a greyed row with neither check mark nor new name, its Type column saying
// why; its context menu (a right click) offers "Try again at the next start",
// which marks it to be probed once more then. OK writes the rows' check marks
// and names into the list's Enabled and Alias fields, and the files to probe
// again, and rebuilds the two list menus; Cancel, Esc and the close box change nothing. The list file is
// written at its next save. The dialog unloads when it closes.

#include <cstdint>
#include <functional>

#include "ui/program/UnloadingDialog.h"
#include "vst/VSTListSetupLogic.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace mvr {

class frmVSTListSetup : public UnloadingDialog {
    Q_OBJECT
public:
    // RebuildListMenus runs after OK has changed the list: it rebuilds the
    // loadable-instruments menu and the effects popup.
    frmVSTListSetup(QWidget* owner, std::function<void()> RebuildListMenus);
    ~frmVSTListSetup() override;

    // Sorts the rows by Column as text; every call flips the direction.
    void SortListView(int Column);

    QTreeWidget* ListView1() const { return ListView1_; }
    QLabel* Label1() const { return Label1_; }
    QPushButton* Command1() const { return Command1_; }
    QPushButton* Command2() const { return Command2_; }
    // The context menu of a row that could not be loaded, and its one entry.
    QMenu* RowMenu() const { return rowMenu_; }
    QAction* ProbeAgainItem() const { return probeAgain_; }
    QPushButton* CancelButton() const { return CancelButton_; }
    QPushButton* OKButton() const { return OKButton_; }

Q_SIGNALS:
    // 1 after OK, 2 after Cancel, Esc or the close box.
    void Closed(int Exitvalue);

protected:
    void Closing() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill();
    // The "Name" and "Type" columns each as wide as its widest text (a name with
    // its check box; a type may say why a file could not be loaded), the
    // "Path" column the rest of the list's width.
    void FitColumns();
    void CheckAll();
    void InvertSelection();
    void ProbeAgain();
    void RowMenuRequested(const QPoint& at);
    void StartRename();
    void RenameEnded(QTreeWidgetItem* item, int column);
    void Ok();
    void Cancel();

    std::function<void()> rebuildListMenus_;
    VSTListSetupLogic logic_;
    QTreeWidget* ListView1_;
    QLabel* Label1_;
    QPushButton* Command1_;
    QPushButton* Command2_;
    QMenu* rowMenu_;
    QAction* probeAgain_;
    QPushButton* CancelButton_;
    QPushButton* OKButton_;
    Qt::SortOrder order_ = Qt::AscendingOrder;
    bool raised_ = false;
    bool filling_ = false;
};

// Opens the dialog modal over Owner (the main window when Owner is nullptr),
// centred on it. RebuildListMenus as for the constructor.
frmVSTListSetup* ShowVSTListSetup(QWidget* Owner, std::function<void()> RebuildListMenus);

}  // namespace mvr
