#include "ui/program/ProgramStyle.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QProxyStyle>

namespace mvr {
namespace {

class ProgramStyle final : public QProxyStyle {
public:
    // An icon asked without an option depends on nothing but its kind.
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
        if (option != nullptr) return QProxyStyle::standardIcon(which, option, widget);
        auto it = icons_.constFind(which);
        if (it == icons_.constEnd()) it = icons_.insert(which, QProxyStyle::standardIcon(which, nullptr, widget));
        return *it;
    }

private:
    mutable QHash<int, QIcon> icons_;
};

}  // namespace

void InstallProgramStyle() { QApplication::setStyle(new ProgramStyle()); }

}  // namespace mvr
