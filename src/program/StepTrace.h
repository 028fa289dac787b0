#pragma once
// The steps of the start-up and the shut-down, in the order they ran: each step
// notes itself as it begins ("Load.8 InitSubsystems"). A step that waits for a
// subsystem not built yet notes the interface call it makes. The console and the
// tests read the record; it keeps the latest kStepTraceLimit steps.

#include <cstddef>
#include <string>
#include <vector>

namespace mvr::steps {

inline constexpr std::size_t kStepTraceLimit = 512;

void Record(const std::string& Step);
const std::vector<std::string>& Recorded();
void Clear();

}  // namespace mvr::steps
