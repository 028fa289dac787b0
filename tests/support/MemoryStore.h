#pragma once
// A settings store for tests: values in memory, every write recorded in order.

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/registry/Registry.h"

namespace mvr::test {

class MemoryStore : public registry::SettingsStore {
public:
    MemoryStore();
    ~MemoryStore() override;

    std::optional<std::string> Get(const std::string& app, const std::string& section,
                                   const std::string& key) override;
    bool Save(const std::string& app, const std::string& section, const std::string& key,
              const std::string& value) override;
    std::optional<std::string> ReadValue(registry::Root root, const std::string& keyPath,
                                         const std::string& valueName) override;
    bool WriteValue(registry::Root root, const std::string& keyPath, const std::string& valueName,
                    const std::string& value) override;

    // Settings of application "Melvora", section "Config".
    void Set(const std::string& key, const std::string& value) { values[{"Melvora", "Config", key}] = value; }
    std::optional<std::string> Value(const std::string& key) const;

    std::map<std::tuple<std::string, std::string, std::string>, std::string> values;
    std::map<std::tuple<int, std::string, std::string>, std::string> registryValues;
    // Keys written, in order, with their values.
    std::vector<std::pair<std::string, std::string>> writes;
    bool refuseWrites = false;

private:
    registry::SettingsStore* previous_;
};

}  // namespace mvr::test
