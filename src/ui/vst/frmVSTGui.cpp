/*
 * Shows a plug-in's parameters as rows of name, value text and slider under a presets bar, and
 * sends slider moves back to the plug-in. SetupGui has to run first: it stores the handle the
 * later calls use and takes its rows from RowAt. A slider move goes through SliderChanged to the
 * plug-in and returns as the plug-in's own value text, while UpdateParamsValues copies the
 * plug-in's present values into the rows. Row i stands for parameter i.
 */
#include "ui/vst/frmVSTGui.h"

#include <QCloseEvent>
#include <QLabel>

#include "base/SmallCollections.h"
#include "ui/controls/CoolHBar.h"
#include "ui/program/CommandGuard.h"
#include "ui/program/WindowRoutines.h"
#include "ui/transport/SongWindowSupport.h"
#include "ui/vst/vstPresetsCtrl.h"
#include "vst/VSTGuiLogic.h"

namespace mvr {
namespace {

// The design, in twips.
constexpr int kDesignWidth = 4425;
// The height before SetupGui: 435 twips end above the first labels at 480, so no row is in view
// until SetupGui sets the inner height.
constexpr int kDesignHeight = 435;
constexpr int kBarWidth = 6075;
constexpr int kBarHeight = 375;
// The labels lie above their slider: in row 0 they cover 480 to 675 and the slider starts at 720.
// SetupGui replaces only the tops; the lefts stay as given here.
constexpr int kNameLeft = 60, kNameTop = 480, kNameWidth = 1005, kLabelHeight = 195;
constexpr int kValueLeft = 2100, kValueWidth = 2220;
constexpr int kSliderLeft = 60, kSliderTop = 720, kSliderWidth = 4275, kSliderHeight = 255;

// Handed to LayoutVSTGuiRows as its vertical scale. The static is built at the first call, and
// that one object serves the later calls.
std::int32_t ScaleY(std::int32_t size) {
    static const CDPI_Class dpi;
    // Without a screen to measure, design pixels are screen pixels.
    return dpi.GetDpiY() > 0 ? dpi.ScaleY(size) : size;
}

}  // namespace

frmVSTGui::frmVSTGui(QWidget* parent) : QMdiSubWindow(parent) {
    setObjectName(QStringLiteral("frmVSTGui"));
    // A fixed border (the program sizes the window, the user does not), no maximise button.
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // An accepted close makes Qt delete the window, so a plain pointer to it must not be used
    // afterwards. A close that closeEvent ignores leaves it alive.
    setAttribute(Qt::WA_DeleteOnClose);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("frmVSTGuiContent"));
    setWidget(content_);

    presets_ = new vstPresetsCtrl(content_);
    presets_->setObjectName(QStringLiteral("vstPresetsCtrl1"));
    presets_->setGeometry(0, 0, TwipsToPixels(kBarWidth), TwipsToPixels(kBarHeight));
    // Another program of the plug-in: the rows show its values.
    ConnectCommand(presets_, &vstPresetsCtrl::ProgramChanged, this, &frmVSTGui::UpdateParamsValues);

    // Element 0 of the rows' arrays is part of the design.
    Row& first = RowAt(0);
    first.name->setText(QStringLiteral("Parameter title"));
    first.value->setText(QStringLiteral("Value"));
    resize(TwipsToPixels(kDesignWidth), TwipsToPixels(kDesignHeight));
}

// Makes the rows still absent up to i, so rows_ has no gaps. The reference points into the vector
// and can dangle once a later call adds a row: finish with one row before asking for a higher one.
frmVSTGui::Row& frmVSTGui::RowAt(std::int32_t i) {
    while (static_cast<std::int32_t>(rows_.size()) <= i) {
        const int n = static_cast<int>(rows_.size());
        Row r;
        r.name = new QLabel(content_);
        r.name->setObjectName(QStringLiteral("Label1_%1").arg(n));
        r.name->setGeometry(TwipsToPixels(kNameLeft), TwipsToPixels(kNameTop), TwipsToPixels(kNameWidth),
                            TwipsToPixels(kLabelHeight));
        r.value = new QLabel(content_);
        r.value->setObjectName(QStringLiteral("Label2_%1").arg(n));
        r.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        r.value->setGeometry(TwipsToPixels(kValueLeft), TwipsToPixels(kNameTop), TwipsToPixels(kValueWidth),
                             TwipsToPixels(kLabelHeight));
        r.slider = new controls::CoolHBar(content_);
        r.slider->setObjectName(QStringLiteral("CoolHBar1_%1").arg(n));
        r.slider->setGeometry(TwipsToPixels(kSliderLeft), TwipsToPixels(kSliderTop), TwipsToPixels(kSliderWidth),
                              TwipsToPixels(kSliderHeight));
        r.slider->SetMaxValue(1000);
        r.slider->SetValue(0);
        r.slider->Setg1(64);
        r.slider->Setg2(200);
        // The lambda holds n by value, which ties this slider to parameter n for good.
        ConnectCommand(r.slider, &controls::CoolHBar::Changed, this,
                       [this, n](std::int32_t v) { SliderChanged(n, v); });
        ConnectCommand(r.slider, &controls::CoolHBar::ChangedMouseUp, this,
                       [this, n](std::int32_t v) { SliderChanged(n, v); });
        rows_.push_back(r);
    }
    return rows_[static_cast<std::size_t>(i)];
}

void frmVSTGui::SetupGui(vst::PluginHandle VSTHandle) {
    handle_ = VSTHandle;
    const std::int32_t n = vst::GetParamCount(VSTHandle);
    const VSTGuiLayout layout = LayoutVSTGuiRows(TwipsToPixels(kNameTop), n, ScaleY);
    for (std::int32_t i = 0; i < n; ++i) {
        vst::ParamInfo info;
        vst::GetParamInfo(VSTHandle, i, info);
        Row& r = RowAt(i);
        const VSTGuiRowPlace& place = layout.Rows[static_cast<std::size_t>(i)];
        r.name->move(r.name->x(), place.LabelTop);
        r.value->move(r.value->x(), place.LabelTop);
        r.slider->move(r.slider->x(), place.SliderTop);
        r.slider->RaiseOnMouseMove = true;
        r.name->setText(QString::fromStdString(ParamInfoText(info.name)));
        r.name->adjustSize();
        r.value->setText(QString::fromStdString(ParamValueText(info)));
        r.slider->SetValue(ParamSliderValue(vst::GetParam(VSTHandle, i)));
        r.name->show();
        r.value->show();
        r.slider->show();
    }
    // Row 0 exists since the constructor and carries its sample texts, so a plug-in without
    // parameters needs it hidden.
    if (n == 0) {
        Row& r = RowAt(0);
        r.name->hide();
        r.value->hide();
        r.slider->hide();
    }
    rowsBuilt_ = n;
    // The width stays as designed; the inner height holds the rows.
    ResizeInside(this, content_, QSize(100, 100));
    // Window size less content size is what the border and title take. Taking that off the design
    // width makes the outer width the design's: a design width of 295 pixels and 8 pixels of
    // border give an inner width of 287.
    const QSize frame = size() - content_->size();
    ResizeInside(this, content_, QSize(TwipsToPixels(kDesignWidth) - frame.width(), layout.InnerHeight));
}

// The parameter count can change after SetupGui, so both the rows built and the present count go
// into the limit; the present count alone could index past the end of rows_.
void frmVSTGui::UpdateParamsValues() {
    const std::int32_t rows = RowsToRefresh(rowsBuilt_, vst::GetParamCount(handle_));
    for (std::int32_t i = 0; i < rows; ++i) {
        ShowValueText(i);
        rows_[static_cast<std::size_t>(i)].slider->SetValue(ParamSliderValue(vst::GetParam(handle_, i)));
    }
}

void frmVSTGui::ShowValueText(std::int32_t Index) {
    vst::ParamInfo info;
    // When the plug-in gives no information, the row keeps its former text.
    if (!vst::GetParamInfo(handle_, Index, info)) return;
    rows_[static_cast<std::size_t>(Index)].value->setText(QString::fromStdString(ParamValueText(info)));
}

void frmVSTGui::SliderChanged(std::int32_t Index, std::int32_t Value) {
    // A row past the plug-in's present count has no parameter any more.
    if (Index >= vst::GetParamCount(handle_)) return;
    // The slider's 0 to 1000 becomes the plug-in's 0 to 1, so 250 sends 0.25. The text is read
    // back afterwards because the plug-in decides how its value reads.
    vst::SetParam(handle_, Index, static_cast<float>(Value) / 1000.0f);
    ShowValueText(Index);
}

void frmVSTGui::SetPresetsKey(const std::string& Key) { presets_->SetVstKey(Key); }

std::string frmVSTGui::PresetCaption() const { return presets_->PresetCaption(); }

void frmVSTGui::SetPresetCaption(const std::string& Caption) { presets_->SetPresetCaption(Caption); }

void frmVSTGui::CloseForGood() {
    // Set before close(), since Qt delivers the close event within that call and closeEvent reads
    // the flag.
    closingForGood_ = true;
    close();
}

void frmVSTGui::closeEvent(QCloseEvent* event) {
    if (closingForGood_ || ProgramClosing()) {
        QMdiSubWindow::closeEvent(event);
        return;
    }
    // The user's close only hides the window; the plug-in stays loaded.
    event->ignore();
    hide();
}

}  // namespace mvr
