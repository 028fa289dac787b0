/*
 * Builds the about dialog with its title, version, thanks and link, and starts a
 * system-information tool on request. The constructor wires the buttons and the link through
 * ConnectCommand. StartSysInfo tries two registry locations, read with GetKeyValue, then the
 * desktop tools by name, and stops at the first that starts; a message box ends the search when
 * none does.
 */
#include "ui/program/frmAbout.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/program/frmStartUp.h"
#include "platform/files/PathUtil.h"
#include "platform/process/Process.h"
#include "platform/ui/Ui.h"
#include "ui/program/CommandGuard.h"

namespace mvr {
namespace {

QLabel* Text(const QString& t, QWidget* parent, double pt, bool bold = false) {
    auto* l = new QLabel(t, parent);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(pt);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

// Programs that show the system's information on the desktops we run on.
const char* const kSysInfoTools[] = {"hardinfo", "kinfocenter", "gnome-system-monitor"};

}  // namespace

frmAbout::frmAbout(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("About Melvora"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    // Closing deletes the dialog, and so does accept() from the OK button, so it must be created
    // with new and not be used once closed.
    setAttribute(Qt::WA_DeleteOnClose, true);

    auto* title = Text(QStringLiteral("Melvora"), this, 18, true);
    title->setObjectName(QStringLiteral("lblTitle"));
    lblVersion_ = Text(QString::fromLatin1(kVersionText), this, 9.75);
    auto* label1 = Text(QStringLiteral("Special thanks to:"), this, 9.75);
    // The one arg() call fills both %1 markers, so the address serves as link target and as
    // visible text.
    label2_ = Text(QStringLiteral("<a href=\"%1\">%1</a>").arg(QString::fromLatin1(kAboutLink)), this, 9.75);
    label2_->setTextFormat(Qt::RichText);
    // Left off so that QLabel emits linkActivated; switched on, it would open the address itself
    // and the handler below would not run.
    label2_->setOpenExternalLinks(false);
    ConnectCommand(label2_, &QLabel::linkActivated, this,
            [](const QString& link) { ui::Ui().OpenExternal(link.toStdString()); });
    auto* label3 = Text(QStringLiteral("Thanks to our users who keep making this software better"), this, 9.75);
    label3->setWordWrap(true);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
    cmdOK_->setDefault(true);
    cmdSysInfo_ = new QPushButton(QStringLiteral("&System Info..."), this);
    ConnectCommand(cmdOK_, &QPushButton::clicked, this, &QDialog::accept);
    ConnectCommand(cmdSysInfo_, &QPushButton::clicked, this, &frmAbout::StartSysInfo);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(lblVersion_);
    layout->addSpacing(8);
    layout->addWidget(label1);
    layout->addWidget(label2_);
    layout->addWidget(label3);
    layout->addStretch();
    layout->addWidget(line);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdSysInfo_);
    layout->addLayout(buttons);
    // Twips over 15 give 392 by 247 pixels.
    setFixedSize(5880 / 15, 3705 / 15);
}

bool frmAbout::GetKeyValue(registry::Root root, const std::string& keyPath, const std::string& valueName,
                           std::string& value) {
    auto v = registry::Store().ReadValue(root, keyPath, valueName);
    if (!v) {
        value.clear();
        return false;
    }
    value = *v;
    // Text stored with its terminating NUL loses it here: "abc" plus NUL becomes "abc". At most
    // one is dropped, and the empty test keeps back() off an empty string.
    if (!value.empty() && value.back() == '\0') value.pop_back();
    return true;
}

void frmAbout::StartSysInfo() {
    std::string path;
    if (GetKeyValue(registry::Root::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", path) &&
        process::StartDetached(path).started) {
        return;
    }
    if (GetKeyValue(registry::Root::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO", path)) {
        // This value is taken as a folder, so the program's file name is joined on and checked to
        // exist before a start is tried.
        const std::string exe = fs::Join(path, "MSINFO32.EXE");
        if (fs::IsFile(exe) && process::StartDetached("\"" + fs::Resolve(exe) + "\"").started) return;
    }
    for (const char* tool : kSysInfoTools) {
        if (process::StartDetached(tool).started) return;
    }
    ui::MsgBox("System Information Is Unavailable At This Time", ui::Buttons::OK, ui::Icon::None);
}

}  // namespace mvr
