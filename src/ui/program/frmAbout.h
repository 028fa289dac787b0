#pragma once
// The about window: title, version, thanks, and the system-information tool.

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <string>

#include "platform/registry/Registry.h"

namespace mvr {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* owner = nullptr);
    QLabel* lblVersion() { return lblVersion_; }
    QLabel* Label2() { return label2_; }
    QPushButton* cmdOK() { return cmdOK_; }
    QPushButton* cmdSysInfo() { return cmdSysInfo_; }

    // Starts the system-information tool, or says it is unavailable.
    void StartSysInfo();
    // Reads a registry value as text; false (and an empty value) when it is missing.
    static bool GetKeyValue(registry::Root root, const std::string& keyPath, const std::string& valueName,
                            std::string& value);

private:
    QLabel* lblVersion_;
    QLabel* label2_;
    QPushButton* cmdOK_;
    QPushButton* cmdSysInfo_;
};

inline constexpr const char* kAboutLink = "https://melvora.org/";

}  // namespace mvr
