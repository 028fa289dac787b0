/*
 * Checks that settings survive a round trip and land in the expected INI files. Values go in
 * through GetSetting and SaveSetting or through the store with a root and a key path, and some
 * tests then read the file itself. The fixture points both XDG configuration variables into a
 * temporary folder, which keeps the real settings of the machine out of the tests.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/registry/Registry.h"
#include "support/TempDir.h"

namespace registry = mvr::registry;
using mvr::test::ScopedEnv;
using mvr::test::TempDir;

class RegistryTest : public ::testing::Test {
protected:
    // Must stay the first member: members are built in order of declaration, and both variables
    // below take their value from dir. They are destroyed in reverse, so the environment is
    // restored before the folder object goes.
    TempDir dir;
    ScopedEnv config{"XDG_CONFIG_HOME", dir / "user"};
    ScopedEnv common{"XDG_CONFIG_DIRS", dir / "system"};
};

TEST_F(RegistryTest, SettingsRoundTripAsTextWithDefaults) {
    EXPECT_EQ(registry::GetSetting("Melvora", "Config", "Global_Notation", "0"), "0");
    ASSERT_TRUE(registry::SaveSetting("Melvora", "Config", "Global_Notation", "1"));
    // The comma and blanks must come back unchanged; the value is one text, not a list.
    ASSERT_TRUE(registry::SaveSetting("Melvora", "Config", "LRU0", "/a, b/c d.mvr"));
    ASSERT_TRUE(registry::SaveSetting("Melvora", "Config", "LRU1", ""));
    EXPECT_EQ(registry::GetSetting("Melvora", "Config", "Global_Notation", "0"), "1");
    EXPECT_EQ(registry::GetSetting("Melvora", "Config", "LRU0"), "/a, b/c d.mvr");
    // A stored empty text is a value of its own, so the default is not used. Only a missing name
    // gives the default.
    EXPECT_EQ(registry::GetSetting("Melvora", "Config", "LRU1", "default"), "");
    // Stored in an INI file in the user's configuration folder.
    const std::string ini = dir.Read("user/Melvora/Melvora.ini");
    EXPECT_NE(ini.find("[Config]"), std::string::npos);
    EXPECT_NE(ini.find("Global_Notation=1"), std::string::npos);
}

TEST_F(RegistryTest, SharedPluginFolderValueHasAUserAndASystemScope) {
    using registry::Root;
    auto& store = registry::Store();
    EXPECT_FALSE(store.ReadValue(Root::CurrentUser, "Software\\VST", "VSTPluginsPath").has_value());
    ASSERT_TRUE(store.WriteValue(Root::LocalMachine, "Software\\VST", "VSTPluginsPath", "/usr/lib/vst"));
    ASSERT_TRUE(store.WriteValue(Root::CurrentUser, "Software\\VST", "VSTPluginsPath", "/home/u/.vst"));
    // Both writes used the same key and name, so these reads show that one root does not overwrite
    // or hide the other.
    EXPECT_EQ(store.ReadValue(Root::LocalMachine, "Software\\VST", "VSTPluginsPath"), "/usr/lib/vst");
    EXPECT_EQ(store.ReadValue(Root::CurrentUser, "Software\\VST", "VSTPluginsPath"), "/home/u/.vst");
    EXPECT_NE(dir.Read("system/Melvora/registry.ini").find("/usr/lib/vst"), std::string::npos);
}

// A value saved again unchanged leaves the file alone (it is not replaced, so it
// keeps its inode); a changed value, even only in a comma list, replaces it.
TEST_F(RegistryTest, SavingTheStoredValueAgainLeavesTheFileAlone) {
    ASSERT_TRUE(registry::SaveSetting("Melvora", "Config", "InstallationID", "12345"));
    ASSERT_TRUE(registry::SaveSetting("Melvora", "Config", "LRU0", "/a, b/c.mvr"));
    const std::filesystem::path ini = dir / "user/Melvora/Melvora.ini";
    // Gives the file's inode number, or 0 when the file cannot be examined.
    const auto inode = [&] {
        struct stat st {};
        return ::stat(ini.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    const ino_t first = inode();
    // Without this check, two failed lookups would compare as 0 == 0 and pass for an untouched
    // file.
    ASSERT_NE(first, ino_t{0});
    EXPECT_TRUE(registry::SaveSetting("Melvora", "Config", "InstallationID", "12345"));
    EXPECT_TRUE(registry::SaveSetting("Melvora", "Config", "LRU0", "/a, b/c.mvr"));
    EXPECT_EQ(inode(), first);
    // Only the part after the comma changes, so a comparison that stopped at the comma would miss
    // it and skip the write.
    EXPECT_TRUE(registry::SaveSetting("Melvora", "Config", "LRU0", "/a, b/d.mvr"));
    EXPECT_NE(inode(), first);
    EXPECT_EQ(registry::GetSetting("Melvora", "Config", "LRU0"), "/a, b/d.mvr");
    // Replacing the file for one value must carry the other values over.
    EXPECT_EQ(registry::GetSetting("Melvora", "Config", "InstallationID"), "12345");
}
