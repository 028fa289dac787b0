#pragma once
// The program's lasting settings and the few registry values it reads of other
// programs, as text values. The store keeps them in INI files:
//   settings of an application:  <XDG config home>/Melvora/<application>.ini, group = section
//   per-user registry values:    <XDG config home>/Melvora/registry.ini, group = key path
//   system-wide registry values: <first XDG config dir>/Melvora/registry.ini
// Tests install a store of their own that records every write in order.

#include <optional>
#include <string>
#include <string_view>

namespace mvr::registry {

enum class Root { CurrentUser, LocalMachine };

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The stored text of a setting, or nullopt when it has none.
    virtual std::optional<std::string> Get(const std::string& app, const std::string& section,
                                           const std::string& key) = 0;
    // Stores a setting; false when the store refused the write.
    virtual bool Save(const std::string& app, const std::string& section, const std::string& key,
                      const std::string& value) = 0;
    // A registry value below a root, by key path ("Software\VST") and value name.
    virtual std::optional<std::string> ReadValue(Root root, const std::string& keyPath,
                                                 const std::string& valueName) = 0;
    virtual bool WriteValue(Root root, const std::string& keyPath, const std::string& valueName,
                            const std::string& value) = 0;
};

// Installs a store (not owned; nullptr restores the INI store). Returns the previous one.
SettingsStore* InstallStore(SettingsStore* store);
SettingsStore& Store();

// The program's usual calls.
std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                       const std::string& defaultValue = {});
bool SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                 const std::string& value);

// The INI file that holds an application's settings (for the user and tests to find).
std::string SettingsFilePath(const std::string& app);
std::string RegistryFilePath(Root root);

}  // namespace mvr::registry
