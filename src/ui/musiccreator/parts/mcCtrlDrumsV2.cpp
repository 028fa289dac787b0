#include "ui/musiccreator/parts/mcCtrlDrumsV2.h"

#include <QFontMetrics>
#include <QPainter>
#include <array>

#include "ui/musiccreator/drums/frmDrumsPatEd.h"
#include "ui/musiccreator/window/frmMC_DrumsPatBrowser.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

namespace {

using Box = DrumsBoxLogic;

const RaisedButtonLook kPlayLook{QRect(4, 124, 25, 17), QRect(3, 124, 27, 17), QLine(5, 125, 28, 125),
                                 QLine(4, 139, 28, 139), QRect(), QPoint(8, 124)};
const RaisedButtonLook kEditLook{QRect(37, 124, 33, 17), QRect(36, 124, 35, 17), QLine(38, 125, 69, 125),
                                 QLine(37, 139, 69, 139), QRect(40, 126, 29, 13), QPoint()};

std::function<std::int32_t(const std::string&)> Measure(const QFont& Font) {
    return [Font](const std::string& Text) {
        return static_cast<std::int32_t>(QFontMetrics(Font).horizontalAdvance(QString::fromStdString(Text)));
    };
}

}  // namespace

mcCtrlDrumsV2::mcCtrlDrumsV2(QWidget* Parent)
    : PartBoxWidget(std::make_unique<DrumsBoxLogic>(), QColor(255, 247, 196), QColor(64, 64, 0), QColor(64, 64, 0),
                    Parent) {
    setObjectName(QStringLiteral("mcCtrlDrumsV2"));
    Kind().ButtonTextWidth = Measure(CaptionFont());
    Kind().RowTextWidth = Measure(CaptionFont());
    resize(90, 146);
}

void mcCtrlDrumsV2::PaintItems(QPainter& Painter) {
    const Box& k = Kind();
    const std::int32_t w = k.PatternButtonWidth();
    const RaisedButtonLook pattern{QRect(7, 4, w + 2, 17), QRect(6, 4, w + 4, 17), QLine(8, 5, 8 + w, 5),
                                   QLine(7, 19, 7 + w, 19), QRect(10, 6, w, 13), QPoint()};
    PaintRaisedButton(Painter, Box::kPatternButton, pattern, k.PatternCaption(), false);

    Painter.setFont(CaptionFont());
    Painter.setPen(Qt::black);
    Painter.drawText(QPoint(8, 24 + QFontMetrics(CaptionFont()).ascent()), QStringLiteral("Optional:"));

    for (std::int32_t i = 0; i < kDrumOptionalGroups; ++i) {
        const DrumsRow& row = k.Rows()[static_cast<std::size_t>(i)];
        const std::int32_t top = 40 + 16 * i;
        Painter.setPen(QColor(99, 105, 114));
        Painter.setBrush(QColor(124, 146, 175));
        Painter.drawRoundedRect(QRect(16, top, 15, 14).adjusted(0, 0, -1, -1), 2, 2);
        if (row.Checked) {
            Painter.setPen(QColor(0, 64, 64));
            Painter.setBrush(QColor(0, 128, 128));
            Painter.drawRoundedRect(QRect(18, top + 2, 11, 10).adjusted(0, 0, -1, -1), 2, 2);
        }
        Painter.setBrush(Qt::NoBrush);
        Painter.setFont(CaptionFont());
        Painter.setPen(k.HoverItem() == Box::kFirstRow + i ? QColor(0, 0, 255) : QColor(Qt::black));
        Painter.drawText(QRect(36, top, width() - 36, 14), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromStdString(row.Caption));
    }

    PaintRaisedButton(Painter, Box::kPlayButton, kPlayLook, std::string());
    PaintRaisedButton(Painter, Box::kEditButton, kEditLook, "Edit...", false);
}

void mcCtrlDrumsV2::RunItemAction(std::int32_t Code) {
    if (Code == Box::kPatternButton) {
        const std::vector<std::string> captions = DrumsBoxLogic::PatternMenuCaptions();
        PopupListMenu(captions, [this, captions](std::int32_t Index) {
            if (Kind().ChoosePattern(Index, captions)) OpenBrowser();
            RefreshLook();
        });
    } else if (Code == Box::kPlayButton) {
        Play();
    } else if (Code == Box::kEditButton) {
        OpenEditor();
    } else if (Code >= Box::kFirstRow && Code < Box::kFirstRow + kDrumOptionalGroups) {
        Kind().ToggleRow(Code - Box::kFirstRow);
    }
    RefreshLook();
}

void mcCtrlDrumsV2::OpenBrowser() {
    // Window-modal over the owner: the owner and the main window take no input
    // until the browser closes, and get it back however it closes.
    frmMC_DrumsPatBrowser* b = frmMC_DrumsPatBrowser::Open(window());
    browser_ = b;
    ConnectCommand(b, &frmMC_DrumsPatBrowser::Closed, this,
                   [this](bool PatSelected, const QString& FileName) { frmPatBrowserObj_Closed(PatSelected, FileName); });
}

void mcCtrlDrumsV2::frmPatBrowserObj_Closed(bool PatSelected, const QString& FileName) {
    std::array<bool, kDrumOptionalGroups> checked{};
    if (browser_)
        for (std::int32_t i = 0; i < kDrumOptionalGroups; ++i) checked[static_cast<std::size_t>(i)] = browser_->OptionalChecked(i);
    browser_ = nullptr;
    Kind().BrowserClosed(PatSelected, FileName.toStdString(), checked);
    RefreshLook();
}

void mcCtrlDrumsV2::OpenEditor() {
    frmDrumsPatEd* editor = ShowDrumsPatEd(window());
    if (!editor) return;
    if (const std::optional<std::string> name = Kind().PatternToEdit()) {
        editor->SetPatternName(*name);
        editor->LoadFile(-1);
    } else {
        editor->InitNewFile();
    }
}

}  // namespace mvr
