/*
 * Lays out and paints the drums part box and carries out what its items do, with DrumsBoxLogic
 * deciding widths, hits and choices. The constructor hands the logic a text measure in the caption
 * font, and painting and tooltips then ask the logic for the resulting sizes. A pattern is chosen
 * from a list menu or, when the logic asks for it, in the browser, whose Closed event brings the
 * file name and the optional hits back to the logic. Row boxes and the "Optional:" heading belong
 * to the still layer, while the pattern button, check marks and titles are painted live.
 */
#include "ui/musiccreator/parts/mcCtrlDrumsV2.h"

#include <QPainter>
#include <array>
#include <string>

#include "ui/musiccreator/drums/frmDrumsPatEd.h"
#include "ui/musiccreator/parts/PartBoxPaint.h"
#include "ui/musiccreator/window/frmMC_DrumsPatBrowser.h"
#include "ui/program/CommandGuard.h"

namespace mvr {

namespace {

using Box = DrumsBoxLogic;

const RaisedButtonLook kPlayLook{QRect(4, 124, 25, 17), QRect(3, 124, 27, 17), QLine(5, 125, 28, 125),
                                 QLine(4, 139, 28, 139), QRect(), QPoint(8, 124)};
// The "Edit..." button Width wide, its caption centred inside the outline.
RaisedButtonLook EditLook(std::int32_t Width) {
    return {QRect(37, 124, Width, 17), QRect(36, 124, Width + 2, 17), QLine(38, 125, 36 + Width, 125),
            QLine(37, 139, 36 + Width, 139), QRect(38, 126, Width - 2, 13), QPoint()};
}

// The kept picture of an optional row's check mark.
constexpr std::uint32_t kRowMarkPicture = 0x44520001;

// Rows are 16 pixels apart and 14 high: row 0 starts at y 40 and row 4 at y 104, ending at y 117,
// above the buttons at y 124.
std::int32_t RowTop(std::int32_t Row) { return 40 + 16 * Row; }

// Where optional row i's title is drawn: from x 36 to a pixel short of the
// border of a box Width wide.
QRect TitleArea(std::int32_t Row, std::int32_t Width) { return QRect(36, RowTop(Row), Width - 37, 14); }

std::int32_t CaptionWidth(const std::string& Text) {
    return static_cast<std::int32_t>(
        partpaint::Metrics(partpaint::BoxFont::Caption).horizontalAdvance(QString::fromStdString(Text)));
}

}  // namespace

mcCtrlDrumsV2::mcCtrlDrumsV2(QWidget* Parent)
    : PartBoxWidget(std::make_unique<DrumsBoxLogic>(), QColor(255, 247, 196), QColor(64, 64, 0), QColor(64, 64, 0),
                    Parent) {
    setObjectName(QStringLiteral("mcCtrlDrumsV2"));
    // The logic measures text through these two hooks; both use the font the captions are painted
    // in, so a different font here would part the measured widths from the drawn text.
    Kind().ButtonTextWidth = CaptionWidth;
    Kind().RowTextWidth = CaptionWidth;
    resize(90, 146);
}

void mcCtrlDrumsV2::PaintItems(QPainter& Painter, PaintLayer Layer) {
    const Box& k = Kind();
    if (Layer == PaintLayer::Still) {
        Painter.setFont(CaptionFont());
        Painter.setPen(Qt::black);
        // drawText at a point takes the baseline, so the ascent is added to put the top of the
        // text at y 24.
        Painter.drawText(QPoint(8, 24 + partpaint::Metrics(partpaint::BoxFont::Caption).ascent()),
                         QStringLiteral("Optional:"));
        Painter.setPen(QColor(99, 105, 114));
        Painter.setBrush(QColor(124, 146, 175));
        for (std::int32_t i = 0; i < kDrumOptionalGroups; ++i)
            Painter.drawRoundedRect(QRect(16, RowTop(i), 15, 14).adjusted(0, 0, -1, -1), 2, 2);
        Painter.setBrush(Qt::NoBrush);
    } else {
        // The pattern button is as wide as its caption: never part of the still look.
        const std::int32_t w = k.PatternButtonWidth();
        // With w at 40 the face is 42 wide, x 7 to 48, and the hover frame runs a pixel beyond it
        // on both sides, x 6 to 49.
        const RaisedButtonLook pattern{QRect(7, 4, w + 2, 17), QRect(6, 4, w + 4, 17), QLine(8, 5, 8 + w, 5),
                                       QLine(7, 19, 7 + w, 19), QRect(10, 6, w, 13), QPoint()};
        const std::string caption = ShownPatternCaption();
        // A hovered or pressed button is painted afresh, so the kept picture only ever holds the
        // resting look.
        if (ItemActive(Box::kPatternButton)) {
            PaintRaisedButton(Painter, PaintLayer::Whole, Box::kPatternButton, pattern, caption, false);
        } else {
            // At rest the button looks the same on every box with its caption
            // and width. The key's text is kept between paints.
            static std::string key;
            // The key must name everything the resting picture depends on, for instance "drums
            // pattern|40|Rock". The width is digits only, so a '|' inside the caption can't make
            // two keys alike. Anything new that changes the look has to go in as well.
            key.assign("drums pattern|");
            key += std::to_string(w);
            key += '|';
            key += caption;
            // (A pixel round it: at a pixel ratio above 1 the outline reaches out.)
            const QRect area = pattern.Face.adjusted(-1, -1, 1, 1);
            partpaint::DrawKeptLook(Painter, area.topLeft(), key, area.size(), [&](QPainter& p) {
                // The button is laid out in box pixels but the picture starts at area's corner (6,
                // 3), so the shift brings the face from (7, 4) to (1, 1). PaintLayer::Whole is
                // needed because the live layer alone leaves a resting button's face out.
                p.translate(-area.topLeft());
                PaintRaisedButton(p, PaintLayer::Whole, Box::kPatternButton, pattern, caption, false);
            });
        }
        for (std::int32_t i = 0; i < kDrumOptionalGroups; ++i) {
            const DrumsRow& row = k.Rows()[static_cast<std::size_t>(i)];
            const std::int32_t top = RowTop(i);
            if (row.Checked)
                partpaint::DrawKept(Painter, QPoint(18, top + 2), kRowMarkPicture, QSize(11, 10), [](QPainter& p) {
                    p.setPen(QColor(0, 64, 64));
                    p.setBrush(QColor(0, 128, 128));
                    p.drawRoundedRect(QRect(0, 0, 11, 10).adjusted(0, 0, -1, -1), 2, 2);
                });
            // A hovered row shows it by its blue title alone; its box and mark stay as they are.
            const QColor colour = k.HoverItem() == Box::kFirstRow + i ? QColor(0, 0, 255) : QColor(Qt::black);
            partpaint::DrawFittedText(Painter, TitleArea(i, width()), row.Caption, partpaint::BoxFont::Caption, colour,
                                      Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    PaintRaisedButton(Painter, Layer, Box::kPlayButton, kPlayLook, {});
    PaintRaisedButton(Painter, Layer, Box::kEditButton, EditLook(k.EditButtonWidth()), kEditCaption, true, true);
}

std::string mcCtrlDrumsV2::ShownPatternCaption() const {
    const DrumsBoxLogic& k = Kind();
    if (!k.PatternCaptionCut()) return k.PatternCaption();
    // The name is shortened at its end to the room the logic gives, in pixels. The kept picture's
    // key uses this shortened text too.
    return partpaint::Metrics(partpaint::BoxFont::Caption)
        .elidedText(QString::fromStdString(k.PatternCaption()), Qt::ElideRight, k.PatternCaptionRoom())
        .toStdString();
}

QString mcCtrlDrumsV2::ToolTipAt(const QPoint& At) const {
    // A pattern name or a group's title the box shows cut is shown whole in its tooltip.
    const DrumsBoxLogic& k = Kind();
    const std::int32_t item = k.HitTest(At.x(), At.y());
    if (item == Box::kPatternButton && k.PatternCaptionCut()) return QString::fromStdString(k.PatternCaption());
    // Items outside the optional rows give a negative or too large number here and leave before
    // Rows() is indexed.
    const std::int32_t row = item - Box::kFirstRow;
    if (row < 0 || row >= kDrumOptionalGroups) return {};
    const std::string& title = k.Rows()[static_cast<std::size_t>(row)].Caption;
    if (!partpaint::FitText(title, partpaint::BoxFont::Caption, TitleArea(row, width()).width()).Cut) return {};
    return QString::fromStdString(title).trimmed();
}

void mcCtrlDrumsV2::RunItemAction(std::int32_t Code) {
    if (Code == Box::kPatternButton) {
        const std::vector<std::string> captions = DrumsBoxLogic::PatternMenuCaptions();
        // The menu answers after it has closed, so the lambda keeps its own copy of the captions
        // and asks for its own repaint. ChoosePattern returning true means that the browser is to
        // be opened.
        PopupListMenu(captions, [this, captions](std::int32_t Index) {
            if (Kind().ChoosePattern(Index, captions)) OpenBrowser();
            update();
        });
    } else if (Code == Box::kPlayButton) {
        Play();
    } else if (Code == Box::kEditButton) {
        OpenEditor();
    } else if (Code >= Box::kFirstRow && Code < Box::kFirstRow + kDrumOptionalGroups) {
        Kind().ToggleRow(Code - Box::kFirstRow);
    }
    update();
}

void mcCtrlDrumsV2::OpenBrowser() {
    // Window-modal over the owner: the owner and the main window take no input
    // until the browser closes, and get it back however it closes.
    frmMC_DrumsPatBrowser* b = frmMC_DrumsPatBrowser::Open(window());
    // Closed carries no optional hits, so the browser is remembered for reading them when it
    // closes. The QPointer turns null by itself if the browser is destroyed first.
    browser_ = b;
    ConnectCommand(b, &frmMC_DrumsPatBrowser::Closed, this,
                   [this](bool PatSelected, const QString& FileName) { frmPatBrowserObj_Closed(PatSelected, FileName); });
}

void mcCtrlDrumsV2::frmPatBrowserObj_Closed(bool PatSelected, const QString& FileName) {
    // The hits start as all false and stay so if the browser is already gone. They must be read
    // before browser_ is cleared. The logic is told of a close without a choice as well, through
    // PatSelected.
    std::array<bool, kDrumOptionalGroups> checked{};
    if (browser_)
        for (std::int32_t i = 0; i < kDrumOptionalGroups; ++i) checked[static_cast<std::size_t>(i)] = browser_->OptionalChecked(i);
    browser_ = nullptr;
    Kind().BrowserClosed(PatSelected, FileName.toStdString(), checked);
    update();
}

void mcCtrlDrumsV2::OpenEditor() {
    frmDrumsPatEd* editor = ShowDrumsPatEd(window());
    if (!editor) return;
    // With a pattern to edit, its name is set before LoadFile, which is not given the name itself;
    // without one the editor starts on a new file.
    if (const std::optional<std::string> name = Kind().PatternToEdit()) {
        editor->SetPatternName(*name);
        editor->LoadFile(-1);
    } else {
        editor->InitNewFile();
    }
}

}  // namespace mvr
