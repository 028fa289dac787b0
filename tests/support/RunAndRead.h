#pragma once
// Runs a shell command and returns what it wrote to standard output; `status`
// (when given) receives its exit status, -1 when it could not be started.

#include <string>

namespace mvr::test {

std::string RunAndRead(const std::string& command, int* status = nullptr);

}  // namespace mvr::test
