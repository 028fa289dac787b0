#include "ui/program/QtUi.h"

#include "platform/ui/DialogFlags.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QUrl>
#include <QWindow>
#include <cstdio>

#include "ui/program/frmConsole.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {

QString DisplayText(const std::string& text) {
    QString s = QString::fromStdString(text);
    // A break may be written "\r\n", "\n" or a lone "\r": each shows as one line break.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QString LimitForDisplay(const QString& text) {
    constexpr qsizetype kMaxLine = 1024;
    constexpr qsizetype kKeptLines = 50;
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > 2 * kKeptLines) {
        lines = lines.mid(0, kKeptLines) + QStringList{QStringLiteral("\u2026")} + lines.mid(lines.size() - kKeptLines);
    }
    for (QString& line : lines) {
        if (line.size() > kMaxLine) {
            const qsizetype kept = (kMaxLine - 1) / 2;
            line = line.left(kept) + QStringLiteral("\u2026") + line.right(kept);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QWidget* DialogOwner() {
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    if (QWidget* w = QApplication::activeWindow()) return w;
    return MainWindowWidget();
}

namespace {

// A modal dialog over the window that is active, kept on the heap: that window
// may go while the dialog waits (a status window closing itself) and take the
// dialog with it, which one on the caller's stack must not be.
template <class Dialog>
class OwnedDialog {
public:
    explicit OwnedDialog(Dialog* dialog) : dialog_(dialog) {}
    ~OwnedDialog() { delete dialog_.data(); }
    OwnedDialog(const OwnedDialog&) = delete;
    OwnedDialog& operator=(const OwnedDialog&) = delete;
    Dialog* operator->() const { return dialog_.data(); }
    Dialog* Get() const { return dialog_.data(); }
    // The dialog's result; Rejected, as closing it answers, when it went with its owner.
    int Exec() {
        const int result = dialog_->exec();
        return dialog_ ? result : QDialog::Rejected;
    }

private:
    QPointer<Dialog> dialog_;
};

}  // namespace

void QtUi::DismissBoxes(bool on) {
    dismiss_ = on;
    if (!on) return;
    // Each box ends its own wait once this handler has returned.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (dialog != nullptr && dialog->isVisible() && dialog->isModal()) dialog->done(QDialog::Rejected);
    }
}

ui::Answer QtUi::ShowMessage(const ui::Message& message) {
    // Closing the box answers as its cancel button would.
    const auto closedAnswer = [&message] {
        switch (message.buttons) {
            case ui::Buttons::OK: return ui::Answer::OK;
            case ui::Buttons::YesNo: return ui::Answer::No;
            case ui::Buttons::AbortRetryIgnore: return ui::Answer::Abort;
            default: return ui::Answer::Cancel;
        }
    };
    if (dismiss_) {
        std::fprintf(stderr, "%s\n", message.text.c_str());
        return closedAnswer();
    }
    OwnedDialog<QMessageBox> box(new QMessageBox(DialogOwner()));
    box->setWindowTitle(QString::fromStdString(message.title));
    box->setText(LimitForDisplay(DisplayText(message.text)));
    switch (message.icon) {
        case ui::Icon::None: box->setIcon(QMessageBox::NoIcon); break;
        case ui::Icon::Error: box->setIcon(QMessageBox::Critical); break;
        case ui::Icon::Warning: box->setIcon(QMessageBox::Warning); break;
        case ui::Icon::Information: box->setIcon(QMessageBox::Information); break;
        case ui::Icon::Question: box->setIcon(QMessageBox::Question); break;
    }
    QMessageBox::StandardButtons buttons;
    switch (message.buttons) {
        case ui::Buttons::OK: buttons = QMessageBox::Ok; break;
        case ui::Buttons::OKCancel: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
        case ui::Buttons::YesNo: buttons = QMessageBox::Yes | QMessageBox::No; break;
        case ui::Buttons::YesNoCancel: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
        case ui::Buttons::RetryCancel: buttons = QMessageBox::Retry | QMessageBox::Cancel; break;
        case ui::Buttons::AbortRetryIgnore: buttons = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore; break;
    }
    box->setStandardButtons(buttons);
    switch (box.Exec()) {
        case QMessageBox::Ok: return ui::Answer::OK;
        case QMessageBox::Yes: return ui::Answer::Yes;
        case QMessageBox::No: return ui::Answer::No;
        case QMessageBox::Retry: return ui::Answer::Retry;
        case QMessageBox::Abort: return ui::Answer::Abort;
        case QMessageBox::Ignore: return ui::Answer::Ignore;
        default: break;
    }
    return closedAnswer();
}

std::optional<std::string> QtUi::AskText(const ui::InputRequest& request) {
    if (dismiss_) {
        std::fprintf(stderr, "%s\n", request.prompt.c_str());
        return std::nullopt;
    }
    OwnedDialog<QInputDialog> box(new QInputDialog(DialogOwner()));
    box->setInputMode(QInputDialog::TextInput);
    box->setWindowTitle(QString::fromStdString(request.title));
    box->setLabelText(DisplayText(request.prompt));
    box->setTextValue(QString::fromStdString(request.defaultText));
    // Wide enough for the window manager to show its title ("Change current
    // channel's name") whole.
    FitWidthToTitle(box.Get());
    if (box.Exec() != QDialog::Accepted) return std::nullopt;
    return box->textValue().toStdString();
}

namespace {

QPointer<QWidget> gLoopInputWindow;

// The events by which the user acts on a window: keys, clicks, the wheel,
// drops, and the window manager's close.
bool IsUserAct(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::NativeGesture:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::InputMethod:
        case QEvent::Close:
            return true;
        default:
            return false;
    }
}

// While installed, the user's acts reach only the loop's input window, a modal
// box and a menu; Esc in another window goes to the input window.
class LoopInputGate final : public QObject {
public:
    explicit LoopInputGate(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~LoopInputGate() override { qApp->removeEventFilter(this); }
    LoopInputGate(const LoopInputGate&) = delete;
    LoopInputGate& operator=(const LoopInputGate&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The program's own calls (a close, a key sent on) pass; so do the
        // events a platform window hands on to its widgets, which come here next.
        if (!event->spontaneous() && event->type() != QEvent::Shortcut) return false;
        if (!IsUserAct(event->type()) || qobject_cast<QWindow*>(watched) != nullptr) return false;
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr) widget = qobject_cast<QWidget*>(watched->parent());  // a shortcut's owner
        const QWidget* top = widget != nullptr ? widget->window() : nullptr;
        if (top != nullptr && (top == window_ || top == QApplication::activeModalWidget() ||
                               top == QApplication::activePopupWidget()))
            return false;
        if (event->type() == QEvent::KeyPress && window_ != nullptr &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(window_, &esc);
        }
        return true;
    }

private:
    QPointer<QWidget> window_;
};

}  // namespace

void SetLoopInputWindow(QWidget* window) { gLoopInputWindow = window; }

void QtUi::ProcessEvents() {
    // Paints, timers and posted events run; the termination signal's notifier
    // waits for the main loop. So do clicks and keys, unless a window takes
    // them during the loop: then those of the other windows are dropped.
    if (gLoopInputWindow != nullptr && gLoopInputWindow->isVisible()) {
        const LoopInputGate gate(gLoopInputWindow);
        QApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
        return;
    }
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

void QtUi::ConsoleLog(const std::string& line) {
    if (frmConsole* console = frmConsole::Instance()) {
        console->AppendLine(QString::fromStdString(line));
        ui::DoEvents();
    }
}

bool QtUi::OpenExternal(const std::string& address) {
    return QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(address)));
}

void QtUi::SetClipboardText(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

std::optional<ui::ScreenInfo> QtUi::Screen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return std::nullopt;
    ui::ScreenInfo info;
    info.dpiX = static_cast<std::int32_t>(screen->logicalDotsPerInchX() + 0.5);
    info.dpiY = static_cast<std::int32_t>(screen->logicalDotsPerInchY() + 0.5);
    const qreal ratio = screen->devicePixelRatio();
    info.widthPx = static_cast<std::int32_t>(screen->geometry().width() * ratio);
    info.heightPx = static_cast<std::int32_t>(screen->geometry().height() * ratio);
    return info;
}

ui::FileDialogResult QtUi::ShowOpenDialog(const ui::FileDialogRequest& request) { return FileDialog(request, false); }

ui::FileDialogResult QtUi::ShowSaveDialog(const ui::FileDialogRequest& request) { return FileDialog(request, true); }

QString NameFilter(const std::string& description, const std::string& pattern) {
    // A caption that already shows its patterns in brackets ("Midi Files (*.mid)")
    // gets the filter's own patterns in their place, so they are shown once and the
    // dialog lists what the filter names.
    QString caption = QString::fromStdString(description).trimmed();
    if (caption.endsWith(QLatin1Char(')'))) {
        const qsizetype open = caption.lastIndexOf(QLatin1Char('('));
        if (open > 0) caption = caption.left(open).trimmed();
    }
    return caption + QStringLiteral(" (") +
           QString::fromStdString(pattern).replace(QLatin1Char(';'), QLatin1Char(' ')).simplified() +
           QStringLiteral(")");
}

ui::FileDialogResult QtUi::FileDialog(const ui::FileDialogRequest& request, bool save) {
    ui::FileDialogResult result;
    if (dismiss_) return result;
    QStringList filters;
    for (const auto& [description, pattern] : request.filters) filters << NameFilter(description, pattern);
    OwnedDialog<QFileDialog> dialog(new QFileDialog(DialogOwner(), QString::fromStdString(request.title)));
    dialog->setNameFilters(filters);
    // Never the current folder (the program's own), which Qt takes when given none.
    if (!request.folder.empty()) dialog->setDirectory(QString::fromStdString(request.folder));
    // The filter chosen last in the run, and for open dialogs the path chosen last.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog->selectNameFilter(filters.at(request.filterIndex - 1));
    if (!request.initialName.empty()) dialog->selectFile(QString::fromStdString(request.initialName));
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The program's open dialogs hand back a typed name even when no file has it:
    // their callers add the extension the filter implies, or say the file is
    // missing. Only flags asking for an existing file (0x1000) let the dialog
    // refuse such a name itself.
    constexpr std::int32_t kFileMustExist = 0x1000;
    dialog->setFileMode(!save && (request.flags & kFileMustExist) != 0 ? QFileDialog::ExistingFile
                                                                        : QFileDialog::AnyFile);
    // Overwriting asks first unless the caller's flags leave it out (flag 2).
    if (save && (request.flags & 2) == 0 && request.flags != 0)
        dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    if ((request.flags & ui::kReturnLinksFlag) != 0) dialog->setOption(QFileDialog::DontResolveSymlinks, true);
    if (dialog.Exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return result;
    const QFileInfo chosen(dialog->selectedFiles().front());
    result.Folder = chosen.absolutePath().toStdString() + "/";
    result.FileNames = {chosen.fileName().toStdString()};
    result.Count = 1;
    result.Cancelled = false;
    result.FilterIndex = static_cast<std::int32_t>(filters.indexOf(dialog->selectedNameFilter())) + 1;
    if (result.FilterIndex <= 0) result.FilterIndex = 1;
    return result;
}

namespace {
QColor FromBgr(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
std::uint32_t ToBgr(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}
}  // namespace

ui::ColorDialogResult QtUi::ShowColorDialog(ui::ColorDialogRequest& request) {
    ui::ColorDialogResult result;
    if (dismiss_) return result;
    for (int i = 0; i < static_cast<int>(request.customColors.size()) && i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, FromBgr(request.customColors[static_cast<std::size_t>(i)]));
    OwnedDialog<QColorDialog> dialog(new QColorDialog(FromBgr(request.initial), DialogOwner()));
    const bool chosen = dialog.Exec() == QDialog::Accepted;
    for (int i = 0; i < static_cast<int>(request.customColors.size()) && i < QColorDialog::customCount(); ++i)
        request.customColors[static_cast<std::size_t>(i)] = ToBgr(QColorDialog::customColor(i));
    if (!chosen) return result;
    result.Color = ToBgr(dialog->selectedColor());
    result.Cancelled = false;
    return result;
}

std::string QtUi::BrowseForFolder(const std::string& prompt, const std::string& start) {
    if (dismiss_) return {};
    const QString folder = QFileDialog::getExistingDirectory(DialogOwner(), QString::fromStdString(prompt),
                                                             QString::fromStdString(start));
    return folder.toStdString();
}

}  // namespace mvr
