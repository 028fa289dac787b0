#pragma once
// A list whose entries may be wider than its box (the names of devices): the
// chosen entry's text is shown up to what the box holds and ends in "…" where
// it is cut, and the pointer resting on the box shows the whole text (the open
// list, as wide as its widest entry, shows each whole).

#include <QComboBox>

namespace mvr {

class ElidingComboBox : public QComboBox {
public:
    explicit ElidingComboBox(QWidget* Parent = nullptr);

protected:
    void paintEvent(QPaintEvent* Event) override;
    bool event(QEvent* Event) override;

private:
    // The chosen entry's text as the box shows it.
    QString ShownText() const;
};

}  // namespace mvr
