/*
 * Creates the sixteen widgets of one track row, measures the captions that may need more room and
 * lays everything out at fixed offsets from the row's top. The widgets are direct children of the
 * panel, with no row widget around them, so moving, showing and stacking have to be applied to
 * them one by one. The panel owns them through Qt's parent link; the row's pointers are good only
 * while the panel lives.
 */
#include "ui/musiccreator/window/TrackPanelRow.h"

#include <QFont>
#include <QFontMetrics>
#include <QPalette>

#include <algorithm>
#include <initializer_list>

#include "ui/controls/CoolHBar.h"
#include "ui/controls/NHScrollbar.h"
#include "ui/controls/wbButton.h"
#include "ui/program/WindowRoutines.h"

namespace mvr {

namespace {

// Red sits in the lowest byte: 0xDCB7B1 gives red 177, green 183, blue 220.
QColor FromBgr(std::int32_t Bgr) { return QColor(Bgr & 0xFF, (Bgr >> 8) & 0xFF, (Bgr >> 16) & 0xFF); }

// Gives names such as "Shape5_3", the element's name and the row's index.
QString Named(const char* Name, std::int32_t Index) { return QStringLiteral("%1_%2").arg(QLatin1String(Name)).arg(Index); }

QFrame* NewShape(QWidget* Panel, const char* Name, std::int32_t Index, const char* Style) {
    auto* f = new QFrame(Panel);
    f->setObjectName(Named(Name, Index));
    f->setStyleSheet(QString::fromLatin1(Style));
    // An explicit hide keeps the widget hidden when the panel itself is shown later; the row
    // appears only through SetVisible.
    f->hide();
    return f;
}

QLabel* NewLabel(QWidget* Panel, const char* Name, std::int32_t Index, const QString& Text) {
    auto* l = new QLabel(Text, Panel);
    l->setObjectName(Named(Name, Index));
    l->hide();
    return l;
}

controls::wbButton* NewButton(QWidget* Panel, const char* Name, std::int32_t Index, const QString& Caption) {
    auto* b = new controls::wbButton(Panel);
    b->setObjectName(Named(Name, Index));
    b->InitProperties();
    b->SetCaption(Caption);
    b->hide();
    return b;
}

// Template places of the elements (x, y, width, height) from the row's top-left.
struct Place {
    int X, Y, W, H;
};

}  // namespace

// Siblings created later lie above earlier ones, so the three shapes come first and start out
// behind the labels, buttons and bars.
TrackPanelRow::TrackPanelRow(QWidget* Panel, std::int32_t Index) {
    Shape5 = NewShape(Panel, "Shape5", Index,
                      "QFrame { background: rgb(64, 64, 64); border: 1px solid rgb(128, 128, 128); }");
    Shape3 = NewShape(Panel, "Shape3", Index,
                      "QFrame { background: rgb(240, 240, 245); border: 1px solid rgb(124, 146, 175); }");
    Shape4 = NewShape(Panel, "Shape4", Index,
                      "QFrame { background: rgb(177, 183, 220); border: 1px solid rgb(124, 146, 175);"
                      " border-radius: 4px; }");
    Label7 = NewLabel(Panel, "Label7", Index, QString());
    QFont title(QStringLiteral("Times New Roman"));
    title.setPointSizeF(9.75);
    title.setBold(true);
    Label7->setFont(title);
    Label7->setAttribute(Qt::WA_TranslucentBackground);
    SoloLabel = NewLabel(Panel, "SoloLabel", Index, QStringLiteral("S"));
    SoloLabel->setAlignment(Qt::AlignCenter);
    SoloLabel->setToolTip(QStringLiteral("Solo"));
    MuteLabel = NewLabel(Panel, "MuteLabel", Index, QStringLiteral("M"));
    MuteLabel->setAlignment(Qt::AlignCenter);
    MuteLabel->setToolTip(QStringLiteral("Mute"));
    Label6 = NewLabel(Panel, "Label6", Index, QStringLiteral("Patch:"));
    wbButton3 = NewButton(Panel, "wbButton3", Index, QString());
    wbButton3->SetToolTipTextLabel(QStringLiteral("Click here to change the patch"));
    Label5 = NewLabel(Panel, "Label5", Index, QStringLiteral("Vol:"));
    CoolHBar1 = new controls::CoolHBar(Panel);
    CoolHBar1->setObjectName(Named("CoolHBar1", Index));
    CoolHBar1->InitProperties();
    CoolHBar1->SetMaxValue(100);
    CoolHBar1->hide();
    Label2 = NewLabel(Panel, "Label2", Index, QStringLiteral("Pan:"));
    NHScrollbar1 = new controls::NHScrollbar(Panel);
    NHScrollbar1->setObjectName(Named("NHScrollbar1", Index));
    NHScrollbar1->SetMaxValue(127);
    NHScrollbar1->SetShowCurValue(true);
    NHScrollbar1->hide();
    wbButton2 = NewButton(Panel, "wbButton2", Index, QStringLiteral("\u25B2"));
    wbButton4 = NewButton(Panel, "wbButton4", Index, QStringLiteral("\u25BC"));
    wbButton1 = NewButton(Panel, "wbButton1", Index, QStringLiteral("Options"));
    // The patch name and "Options" whole inside their buttons; "Options" gets
    // the room its letters need at the font in use.
    wbButton3->SetWholeCaption(true);
    wbButton1->SetWholeCaption(true);
    // Six pixels are added to the width of the drawn letters, and the design width stays the
    // minimum: letters 36 wide give 42, so 45 is kept, while 50 gives 56.
    optionsWidth_ = std::max(optionsWidth_, QFontMetrics(wbButton1->Font()).tightBoundingRect(wbButton1->Caption()).width() + 6);
    labelWidth_ = std::max(labelWidth_, WidthForText(Label6, Label6->text()));
    Label10 = NewLabel(Panel, "Label10", Index, QStringLiteral("Auto"));
    Label10->setToolTip(
        QStringLiteral("Determines if a event is created/updated when a chord is selected for a bar"));
    // Comes before the measurement below, since the label's font decides the width; measured in
    // normal weight, the bold caption could be cut off.
    PaintAuto(true);
    autoWidth_ = std::max(autoWidth_, WidthForText(Label10, Label10->text()));  // in bold, its wider look
    // Has to follow the measurements, because the layout uses all three widths.
    MoveTo(0);
}

// The places are absolute within the panel, so the method can be called again with any Top without
// adding up earlier moves.
void TrackPanelRow::MoveTo(std::int32_t Top) {
    top_ = Top;
    const auto at = [Top](QWidget* w, Place p) { w->setGeometry(p.X, Top + p.Y, p.W, p.H); };
    at(Shape5, {0, 0, 166, 103});
    at(Shape3, {0, 0, 165, 101});
    at(Shape4, {0, 0, 121, 18});
    at(Label7, {6, 1, 116, 16});
    at(SoloLabel, {124, 4, 13, 14});
    at(MuteLabel, {140, 4, 13, 14});
    // The extra room for "Patch:" is taken from the patch button: a labelWidth_ of 40 gives grow
    // 8, so the button starts at 48 with width 114 and still ends at 162.
    const int grow = labelWidth_ - 32;
    at(Label6, {8, 22, labelWidth_, 15});
    at(wbButton3, {40 + grow, 22, 122 - grow, 15});
    at(Label5, {8, 41, 32, 15});
    at(CoolHBar1, {40, 40, 122, 15});
    at(Label2, {8, 58, 32, 15});
    at(NHScrollbar1, {40, 58, 122, 15});
    at(wbButton2, {8, 80, 17, 13});
    at(wbButton4, {28, 80, 17, 13});
    at(wbButton1, {50, 76, optionsWidth_, 17});
    // An autoWidth_ of 30 starts the label at 132, one of 36 at 126. At the design widths
    // "Options" ends at 95, so the two captions share 37 spare pixels before they meet.
    at(Label10, {162 - autoWidth_, 78, autoWidth_, 15});  // its right end stays
}

// visible_ records what was asked for, so IsVisible can be true while the panel itself is hidden.
// A widget added to the row must be added to this list too, or it stays hidden.
void TrackPanelRow::SetVisible(bool Visible) {
    visible_ = Visible;
    for (QWidget* w : std::initializer_list<QWidget*>{Shape5, Shape3, Shape4, Label7, SoloLabel, MuteLabel, Label6,
                                                      wbButton3, Label5, CoolHBar1, Label2, NHScrollbar1, wbButton2,
                                                      wbButton4, wbButton1, Label10})
        w->setVisible(Visible);
}

// Each lower() puts its widget beneath all siblings, so the calls run from front to back and the
// last one, Shape5, ends up lowest.
void TrackPanelRow::Restack() {
    Shape4->lower();
    Shape3->lower();
    Shape5->lower();
}

void TrackPanelRow::SetLabelBack(QLabel* Label, std::int32_t Bgr) {
    // The number is kept as a property so that LabelBack returns exactly what was set, without
    // converting a palette colour back.
    Label->setProperty("BackColor", Bgr);
    QPalette pal = Label->palette();
    pal.setColor(QPalette::Window, FromBgr(Bgr));
    Label->setPalette(pal);
    // Without this Qt would not paint the palette's Window colour behind the text.
    Label->setAutoFillBackground(true);
}

// A label whose colour was never set gives 0, the same as black.
std::int32_t TrackPanelRow::LabelBack(const QLabel* Label) { return Label->property("BackColor").toInt(); }

// Both greys have three equal bytes, so the byte order makes no difference to them. The switch to
// bold needs no new layout, because the label's width was measured in bold.
void TrackPanelRow::PaintAuto(bool On) {
    const std::int32_t bgr = On ? 0x202020 : 0x909090;
    QPalette pal = Label10->palette();
    pal.setColor(QPalette::WindowText, FromBgr(bgr));
    Label10->setPalette(pal);
    QFont f = Label10->font();
    f.setBold(On);
    Label10->setFont(f);
    Label10->setProperty("ForeColor", bgr);
}

}  // namespace mvr
