#pragma once
// The help window: shows one page of the help folder.

#include <QTextBrowser>
#include <QWidget>

namespace mvr {

class frmHTMLView : public QWidget {
    Q_OBJECT
public:
    // The one help window of the run, created at its first use; a given owner
    // becomes its owner.
    static frmHTMLView* Instance(QWidget* owner);
    // Loads a page of the help folder (the program folder's "help").
    void SetHTMLFile(const QString& fileName);
    QString CurrentFile() const { return current_; }

private:
    explicit frmHTMLView(QWidget* owner);
    QTextBrowser* browser_;
    QString current_;
};

}  // namespace mvr
