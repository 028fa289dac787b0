#pragma once
// What the project dialogs of the File menu share: a fixed-size dialog owned by
// the main window and centred on it, shown without waiting while the main window
// takes no input; Enter runs its confirming button and Esc its "Cancel",
// whichever control has the focus; closing it in any way runs its own closing
// steps and then gives the main window its input and focus back. Unloaded when
// it closes.

#include <QDialog>
#include <functional>
#include <string>

class QListWidget;

namespace mvr {

class ProjectDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProjectDialog(QWidget* owner);

    // Shows the dialog over its owner; returns at once.
    void ShowModeless();

protected:
    enum class EnterKey { Confirms, DoesNothing };
    // The dialog's two buttons at its bottom right, their top at Top: "Command1"
    // with Caption, which runs Confirmed, and "Command2", "Cancel". Esc runs
    // "Cancel"; Enter runs "Command1" unless Enter says it does nothing. Made
    // once the dialog has its size and its other buttons.
    void AddCommandButtons(const QString& Caption, int Top, std::function<void()> Confirmed,
                           EnterKey Enter = EnterKey::Confirms);
    // What the dialog does as it closes, before the main window is enabled again.
    virtual void Closing() {}
};

// Lists the templates of the templates folder in List (the folder is made when
// missing). Returns the folder; empty when the paths file names none.
std::string ListTemplates(QListWidget* List);

}  // namespace mvr
