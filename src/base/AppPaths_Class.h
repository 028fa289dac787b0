#pragma once
// The named folders of the paths file: the program never hard-codes where it
// keeps its configuration, templates, patterns, work files, plug-in presets and
// project audio; it asks AppPaths for a folder by its key.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

namespace mvr {

// Raised by GetPath for a key the paths file does not name, after the message.
class PathLookupError : public std::runtime_error {
public:
    explicit PathLookupError(const std::string& key) : std::runtime_error("no path named " + key), key_(key) {}
    const std::string& Key() const { return key_; }

private:
    std::string key_;
};

class AppPaths_Class {
public:
    // Reads the paths file; true when the whole file was read. Entries read before
    // a failure (a repeated key) stay. With ResolveRelativePaths the placeholders
    // are expanded and the folders stored in this system's form ("/" only).
    bool LoadPaths(const std::string& FileName, bool ResolveRelativePaths);
    // The folder of a key (any case, blanks around it allowed). An unknown key
    // shows "Error retrieving path: " and the key, then throws PathLookupError.
    std::string GetPath(const std::string& PathTitle) const;
    // Whether the key is named, without a message.
    bool HasPath(const std::string& PathTitle) const;

    const std::map<std::string, std::string>& Entries() const { return paths_; }
    void Clear() { paths_.clear(); }

private:
    std::map<std::string, std::string> paths_;
};

// The process-wide instance that Main loads.
AppPaths_Class& AppPaths();

// Replaces the five placeholders ({AppEXE}, {MyDocuments}, {ApplicationData},
// {CommonApplicationData}, {LocalApplicationData}) in any case, every occurrence.
std::string ExpandPathVars(const std::string& text);

// Shell special-folder numbers the paths file's placeholders stand for.
inline constexpr std::int32_t CSIDL_PERSONAL = 0x0005;
inline constexpr std::int32_t CSIDL_APPDATA = 0x001A;
inline constexpr std::int32_t CSIDL_LOCAL_APPDATA = 0x001C;
inline constexpr std::int32_t CSIDL_COMMON_APPDATA = 0x0023;
// The folder of a special-folder number, without trailing separator; empty when
// it cannot be named.
std::string GetSpecialFolder(std::int32_t csidl);

}  // namespace mvr
