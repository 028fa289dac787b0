#pragma once
// The console window of the "--console" start: log lines of the running program.

#include <QPlainTextEdit>
#include <QWidget>

namespace mvr {

class frmConsole : public QWidget {
    Q_OBJECT
public:
    explicit frmConsole(QWidget* owner = nullptr);
    ~frmConsole() override;
    // The console of this run, or nullptr when the program was started without it.
    static frmConsole* Instance();
    void AppendLine(const QString& line);
    QString Text() const { return text_->toPlainText(); }

private:
    QPlainTextEdit* text_;
};

}  // namespace mvr
