/*
 * Edits one of two values, a start or a length, and hands the chosen one to the opener with an add
 * flag. Row 0 is the start and row 1 the length throughout, and the radio buttons decide which row
 * counts. Accepting parses that row's text and raises the result before closing, while closing any
 * other way raises the empty result. The choices of row and add mode outlive the dialog in a
 * shared record, read by the constructor and written at closing.
 */
#include "ui/editors/events/frmEvEd_TimePosProperties.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "editors/events/EventsEditorDialogs.h"
#include "platform/ui/Ui.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/KeyPreview.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {

namespace {

// A sunken box: a frame in the shadow colour, its highlight lines right and below.
void SunkenBox(QWidget* parent, const QRect& r) {
    // QRect::right() and bottom() name the last pixel inside, so the highlights at +1 lie just
    // outside the frame. For QRect(4, 4, 192, 48) the right line is at x 196 and the bottom line
    // at y 52; the extra pixel of length lets them meet in the corner.
    auto* shape = new QFrame(parent);
    shape->setGeometry(r);
    shape->setFrameShape(QFrame::Box);
    shape->setFrameShadow(QFrame::Plain);
    shape->setForegroundRole(QPalette::Dark);
    auto* right = new QFrame(parent);
    right->setGeometry(r.right() + 1, r.top(), 1, r.height() + 1);
    right->setAutoFillBackground(true);
    right->setBackgroundRole(QPalette::Light);
    auto* bottom = new QFrame(parent);
    bottom->setGeometry(r.left(), r.bottom() + 1, r.width() + 1, 1);
    bottom->setAutoFillBackground(true);
    bottom->setBackgroundRole(QPalette::Light);
}

}  // namespace

frmEvEd_TimePosProperties::frmEvEd_TimePosProperties(QWidget* owner) : UnloadingDialog(owner) {
    setObjectName(QStringLiteral("frmEvEd_TimePosProperties"));
    setWindowTitle(QStringLiteral("Time Properties"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(201, 161);
    // Wide enough for the window manager to draw the title whole.
    FitWidthToTitle(this);

    static const char* const headings[2] = {"Start at:", "Length:"};
    static const char* const designTexts[2] = {"2.5", "10"};
    static const char* const tips[2] = {"Bar:Beat", "Beats"};
    for (int i = 0; i < 2; ++i) {
        // Rows are 52 apart: the boxes start at 4 and 56, and the second ends at 103, above the
        // check box at 110.
        const int top = 4 + i * 52;
        SunkenBox(this, QRect(4, top, 192, 48));
        heading_[i] = new QLabel(QString::fromLatin1(headings[i]), this);
        heading_[i]->setObjectName(QStringLiteral("Label2_%1").arg(i));
        heading_[i]->setGeometry(10, top + 4, 120, 16);
        // Both buttons share this dialog as parent, so Qt makes them exclusive: checking one
        // unchecks the other.
        option_[i] = new QRadioButton(this);
        option_[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
        option_[i]->setGeometry(10, top + 24, 18, 18);
        text_[i] = new QLineEdit(QString::fromLatin1(designTexts[i]), this);
        text_[i]->setObjectName(QStringLiteral("Text2_%1").arg(i));
        text_[i]->setGeometry(34, top + 22, 154, 21);
        text_[i]->setAlignment(Qt::AlignCenter);
        text_[i]->setToolTip(QString::fromLatin1(tips[i]));
    }
    add_ = new QCheckBox(QStringLiteral("Add/Subtract"), this);
    add_->setObjectName(QStringLiteral("Check1"));
    add_->setGeometry(8, 110, 120, 18);
    ok_ = new QPushButton(QStringLiteral("Ok"), this);
    ok_->setObjectName(QStringLiteral("Command1"));
    ok_->setGeometry(4, 134, 73, 23);
    // An auto-default button could take Enter as its own click when focused; here Enter is left to
    // the KeyPreview below.
    ok_->setAutoDefault(false);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("Command2"));
    cancel_->setGeometry(81, 134, 73, 23);
    cancel_->setAutoDefault(false);
    help_ = new QPushButton(QStringLiteral("?"), this);
    help_->setObjectName(QStringLiteral("Command3"));
    help_->setGeometry(166, 134, 30, 23);
    help_->setToolTip(QStringLiteral("Help"));
    help_->setAutoDefault(false);

    // The choices of the last closing.
    const TimePropertiesChoices& last = LastTimePropertiesChoices();
    add_->setChecked(last.LastTimeAddMode != 0);
    // Anything but the length property selects the start, so one option is checked from the
    // beginning.
    option_[last.LastTimeProperty == kTimePropertyLength ? 1 : 0]->setChecked(true);

    for (int i = 0; i < 2; ++i)
        ConnectCommand(text_[i], &QLineEdit::textChanged, this, [this, i] { TextChanged(i); });
    ConnectCommand(ok_, &QPushButton::clicked, this, [this] { Ok(); });
    ConnectCommand(cancel_, &QPushButton::clicked, this, [this] { close(); });
    ConnectCommand(help_, &QPushButton::clicked, this, [] { ShowHelpPage("window-time properties"); });
    // Enter anywhere is "Ok", Escape "Cancel".
    new KeyPreview(this, [this] { Ok(); }, [this] { close(); });
}

void frmEvEd_TimePosProperties::Set_StartValue(double Start) {
    // setText raises textChanged while it runs, and the flag keeps TextChanged from taking that
    // for typing. Without it, filling in the start and then the length would leave "Length"
    // selected, whatever choice had been restored.
    SettingValue = true;
    text_[0]->setText(QString::fromStdString(TimeStartText(Start)));
    SettingValue = false;
}

void frmEvEd_TimePosProperties::Set_LengthValue(double Length) {
    SettingValue = true;
    text_[1]->setText(QString::fromStdString(TimeLengthText(Length)));
    SettingValue = false;
}

void frmEvEd_TimePosProperties::TextChanged(int i) {
    // Typing in a box chooses what is applied.
    if (!SettingValue) option_[i]->setChecked(true);
}

// Parses the chosen row and, if that works, raises the result and closes. Text that can't be read
// brings a message and leaves the dialog open with the text as typed, and nothing is raised.
void frmEvEd_TimePosProperties::Ok() {
    if (ClosedRaised) return;
    const std::int32_t PropertyI = option_[1]->isChecked() ? kTimePropertyLength : kTimePropertyStart;
    const std::int32_t AddMode = add_->isChecked() ? 1 : 0;
    // The property doubles as the row index, so the two property constants must match the order of
    // the rows built in the constructor.
    const std::string text = text_[PropertyI]->text().toStdString();
    const std::optional<double> value = ReadTimeValue(text, PropertyI, AddMode);
    if (!value) {
        ui::MsgBox(InvalidTimeValueMessage(text), ui::Buttons::OK, ui::Icon::Warning);
        return;
    }
    // Set before the signal, so that a handler which closes the dialog itself can't make Closing
    // raise a second, cancelled result.
    ClosedRaised = true;
    Q_EMIT Closed(1, *value, AddMode, PropertyI);
    close();
}

// Runs on every pass through Closing, so a cancelled dialog also passes its choices on to the next
// one. After "Ok" that normally comes after the Closed handlers, which therefore still find the
// earlier choices in the record.
void frmEvEd_TimePosProperties::KeepChoices() {
    TimePropertiesChoices& last = LastTimePropertiesChoices();
    last.LastTimeAddMode = add_->isChecked() ? 1 : 0;
    last.LastTimeProperty = option_[0]->isChecked() ? kTimePropertyStart : kTimePropertyLength;
}

void frmEvEd_TimePosProperties::Closing() {
    KeepChoices();
    // After a successful Ok the result is already out; only the other ways of closing go on to
    // raise the cancelled one.
    if (ClosedRaised) return;
    ClosedRaised = true;
    Q_EMIT Closed(0, 0.0, 0, 0);
}

}  // namespace mvr
