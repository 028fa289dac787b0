#pragma once
// A temporary folder removed at the end of the test, and environment changes
// undone at the end of the test.

#include <optional>
#include <string>

namespace mvr::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // Path of a name inside the folder ("a/b.txt"; "\" works too).
    std::string operator/(const std::string& name) const;
    // Writes a file (creating its folders) and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;

private:
    std::string path_;
};

// The settings of a user who has run the program before (the first run ends
// with the modal welcome window), with further "key=value" lines of the
// settings' section: written to `iniName` in `dir` (the config home's settings
// file, "cfg/Melvora/Melvora.ini", where the tests put XDG_CONFIG_HOME).
inline void WriteSettingsAfterFirstRun(const TempDir& dir, const std::string& moreLines = "",
                                       const std::string& iniName = "cfg/Melvora/Melvora.ini") {
    dir.Write(iniName, "[Config]\nGlobal_FirstRun=0\n" + moreLines);
}

class ScopedEnv {
public:
    ScopedEnv(const std::string& name, const std::optional<std::string>& value);
    ~ScopedEnv();

private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace mvr::test
