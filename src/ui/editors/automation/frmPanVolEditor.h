#pragma once
// The automation map window of one curve: a child window of the main window's
// frame holding one PanVolCtrl (PV_Ctrl1). It is made once per curve and kept:
// the user's close only hides it; it goes when its slot releases the control,
// or with the frame. Its content is never taller than the control's 169
// pixels. Keys released in it become the main window's pending hot key.
//
// frmTestPanVol: a developer window that edits a curve of its own directly,
// without messages or undo. Nothing in the program opens it.

#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <cstdint>
#include <memory>

#include "model/PanVol_Class.h"
#include "model/ViewInterfaces.h"

class QMdiArea;

namespace mvr {

class PanVolCtrl;

class frmPanVolEditor : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit frmPanVolEditor(QWidget* parent = nullptr);
    ~frmPanVolEditor() override;

    // nullptr once the control has been released.
    PanVolCtrl* PV_Ctrl1() const { return ctrl_; }
    QWidget* Client() const { return client_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Form_Resize();
    QWidget* client_ = nullptr;
    PanVolCtrl* ctrl_ = nullptr;
    bool resizing_ = false;
    bool openedOnce_ = false;
};

// Makes a curve window in the frame (shown by the opener); the returned view is its control.
std::unique_ptr<PanVolEditorView> CreatePanVolEditorWindow(QMdiArea* Frame);

class frmTestPanVol : public QWidget {
    Q_OBJECT
public:
    explicit frmTestPanVol(QWidget* parent = nullptr);
    ~frmTestPanVol() override;

    PanVol_Class& Curve();
    PanVolCtrl* PanVolCtrl1() const { return ctrl_; }
    QPushButton* Command1() const { return command_[0]; }  // "Add Point"
    QPushButton* Command2() const { return command_[1]; }  // "Delete Point"
    QPushButton* Command3() const { return command_[2]; }  // "UpdateView"
    QPushButton* Command4() const { return command_[3]; }  // "Set Time Pos"
    QLineEdit* Text1(int i) const { return text1_[i]; }    // 0 value, 1 time
    QLineEdit* Text2() const { return text2_; }
    QLineEdit* Text3() const { return text3_; }
    QLineEdit* Text4() const { return text4_; }
    QListWidget* List1() const { return list1_; }

private:
    void RunUpdateView();
    std::unique_ptr<PanVol_Class> curve_;
    PanVolCtrl* ctrl_ = nullptr;
    QPushButton* command_[4] = {};
    QLineEdit* text1_[2] = {};
    QLineEdit* text2_ = nullptr;
    QLineEdit* text3_ = nullptr;
    QLineEdit* text4_ = nullptr;
    QListWidget* list1_ = nullptr;
};

}  // namespace mvr
