#pragma once
// Where a test puts a window's picture for a person to look at: the folder
// MELVORA_SCREENSHOT_DIR names when it is set (scripts/readme-pictures.sh sets
// it), else the build's folder the test was given; the folder is made when
// missing.

#include <QDir>
#include <QString>

namespace mvr::test {

inline QString WindowPictureFile(const QString& buildFolder, const QString& name) {
    const QString folder = qEnvironmentVariableIsSet("MELVORA_SCREENSHOT_DIR")
                               ? qEnvironmentVariable("MELVORA_SCREENSHOT_DIR")
                               : buildFolder;
    QDir().mkpath(folder);
    return folder + "/" + name + ".png";
}

}  // namespace mvr::test
