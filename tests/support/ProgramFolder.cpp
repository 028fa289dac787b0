/*
 * Builds the program's folder inside a test's temporary directory and points the program and the
 * user's environment variables at folders there. PrepareProgramStart does the whole preparation on
 * top of UseProgramFolder, while CopyShippedKeyboardData adds the build's data files for tests
 * that need them.
 */
#include "support/ProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/AppPaths_Class.h"
#include "base/Settings.h"
#include "base/Utilities.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathUtil.h"

namespace mvr::test {

std::string UseProgramFolder(const TempDir& dir, const std::string& pathsFile) {
    fs::SetProgramFolder(dir / "prog");
    // The Music Creator's help ships beside the program: its window reads the index when it loads.
    const std::filesystem::path help = std::filesystem::path(MELVORA_OUTPUT_DIR) / "help" / "mc";
    std::error_code ec;
    // Help that was not built, or cannot be copied, does not stop the test: the error_code
    // overloads report into ec instead of throwing.
    if (std::filesystem::is_directory(help, ec)) {
        std::filesystem::create_directories(dir / "prog/help/mc", ec);
        std::filesystem::copy(help, dir / "prog/help/mc",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                              ec);
    }
    return dir.Write("prog/paths.cfg", pathsFile);
}

void PrepareProgramStart(const TempDir& dir) {
    UseProgramFolder(dir);
    WriteSettingsAfterFirstRun(dir);
    // The paths file and the settings are written before this, so that what is read after the two
    // resets comes from this test's folder.
    AppPaths().Clear();
    ResetSettings();
    WriteSystemSoundFont(dir);
    SetSystemDir(SystemSoundFontFolder(dir));
}

std::string CopyShippedKeyboardData(const TempDir& dir) {
    const std::string shipped = std::string(MELVORA_OUTPUT_DIR) + "/data/";
    std::string chords, layout;
    // Both files are read before either is written, so a missing one leaves the program folder
    // without a half set of data.
    if (!fs::ReadWholeFile(shipped + "chords.txt", chords) ||
        !fs::ReadWholeFile(shipped + "keyboard/Melvora default.dat", layout)) {
        ADD_FAILURE() << "the build has not put the program's data in " << shipped;
        return {};
    }
    dir.Write("prog/data/chords.txt", chords);
    dir.Write("prog/data/keyboard/Melvora default.dat", layout);
    return layout;
}

UserFolders::UserFolders(const TempDir& dir)
    : config_("XDG_CONFIG_HOME", dir / "cfg"),
      data_("XDG_DATA_HOME", dir / "share"),
      home_("HOME", dir / "home"),
      vst_("VST_PATH", dir / "vst") {
    std::filesystem::create_directories(dir / "home");
}

}  // namespace mvr::test
