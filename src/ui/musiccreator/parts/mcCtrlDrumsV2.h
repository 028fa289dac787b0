#pragma once
// The drums part box: its layout and looks over the shared part-box widget,
// and its items' actions: the pattern menu of the "Drums" folder (or the drum
// pattern browser), play, "Edit..." (the drum pattern editor) and the five
// optional-hit rows. What it decides is DrumsBoxLogic.

#include <QPointer>
#include <QString>
#include <string>

#include "musiccreator/parts/DrumsBoxLogic.h"
#include "ui/musiccreator/parts/PartBoxWidget.h"
#include "ui/musiccreator/window/frmMC_DrumsPatBrowser.h"

namespace mvr {


class mcCtrlDrumsV2 : public PartBoxWidget {
    Q_OBJECT
public:
    explicit mcCtrlDrumsV2(QWidget* Parent = nullptr);
    DrumsBoxLogic& Kind() { return static_cast<DrumsBoxLogic&>(Logic()); }
    const DrumsBoxLogic& Kind() const { return static_cast<const DrumsBoxLogic&>(Logic()); }

    // The browser's Closed event: a chosen pattern with its optional hits.
    void frmPatBrowserObj_Closed(bool PatSelected, const QString& FileName);
    // The browser while it is open.
    frmMC_DrumsPatBrowser* Browser() const { return browser_; }
    // The pattern button's caption as shown: the pattern's name, or where the
    // box is too narrow for it, its start and an ellipsis ("…").
    std::string ShownPatternCaption() const;

protected:
    void PaintItems(QPainter& Painter, PaintLayer Layer) override;
    void RunItemAction(std::int32_t Code) override;
    QString ToolTipAt(const QPoint& At) const override;

private:
    void OpenBrowser();
    void OpenEditor();

    QPointer<frmMC_DrumsPatBrowser> browser_;
};

}  // namespace mvr
