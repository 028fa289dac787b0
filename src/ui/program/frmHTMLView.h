#pragma once
// The help window: shows one page of the help folder.

#include <QTextBrowser>
#include <QWidget>

namespace mvr {

class frmHTMLView : public QWidget {
    Q_OBJECT
public:
    // The one help window of the run, created at its first use; a given owner
    // becomes its owner (and the window is placed over it as it next shows).
    static frmHTMLView* Instance(QWidget* owner);
    // Loads a page of the help folder (the program folder's "help").
    void SetHTMLFile(const QString& fileName);
    QString CurrentFile() const { return current_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    explicit frmHTMLView(QWidget* owner);
    // At its first showing the window stands low over its owner at its left
    // edge, as large as its page needs: within half the owner's width and its
    // height, and never smaller than designed.
    void PlaceOverOwner();
    QTextBrowser* browser_;
    QString current_;
    bool placed_ = false;
};

}  // namespace mvr
