/*
 * Replaces the installed settings store for as long as it lives: construction installs it and
 * keeps the pointer InstallStore returns, destruction installs that one again, so nested stores
 * must end in reverse order. Settings and registry values live in two separate maps.
 */
#include "support/MemoryStore.h"

namespace mvr::test {

MemoryStore::MemoryStore() : previous_(registry::InstallStore(this)) {}
MemoryStore::~MemoryStore() { registry::InstallStore(previous_); }

std::optional<std::string> MemoryStore::Get(const std::string& app, const std::string& section,
                                            const std::string& key) {
    auto it = values.find({app, section, key});
    if (it == values.end()) return std::nullopt;
    return it->second;
}

bool MemoryStore::Save(const std::string& app, const std::string& section, const std::string& key,
                       const std::string& value) {
    // Recorded before the refusal check, so a refused save still shows in writes while values
    // stays as it was.
    writes.emplace_back(key, value);
    if (refuseWrites) return false;
    values[{app, section, key}] = value;
    return true;
}

std::optional<std::string> MemoryStore::ReadValue(registry::Root root, const std::string& keyPath,
                                                  const std::string& valueName) {
    auto it = registryValues.find({static_cast<int>(root), keyPath, valueName});
    if (it == registryValues.end()) return std::nullopt;
    return it->second;
}

bool MemoryStore::WriteValue(registry::Root root, const std::string& keyPath, const std::string& valueName,
                             const std::string& value) {
    // Unlike Save, this neither heeds refuseWrites nor adds to writes.
    registryValues[{static_cast<int>(root), keyPath, valueName}] = value;
    return true;
}

std::optional<std::string> MemoryStore::Value(const std::string& key) const {
    auto it = values.find({"Melvora", "Config", key});
    if (it == values.end()) return std::nullopt;
    return it->second;
}

}  // namespace mvr::test
