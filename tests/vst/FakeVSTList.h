#pragma once
// The VST list as the plug-in loader reads it, held in a plain vector.

#include <cstdint>
#include <vector>

#include "vst/VSTLoading.h"

namespace mvr::test {

class FakeList final : public VSTListLookup {
public:
    std::vector<VSTLoadEntry> entries;
    std::int32_t UpperBound() override { return static_cast<std::int32_t>(entries.size()) - 1; }
    bool Entry(std::int32_t i, VSTLoadEntry& out) override {
        if (i < 0 || i >= static_cast<std::int32_t>(entries.size())) return false;
        out = entries[static_cast<std::size_t>(i)];
        return true;
    }
};

}  // namespace mvr::test
