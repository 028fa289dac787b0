#pragma once
// Runs a shell command and returns what it wrote to standard output; `status`
// (when given) receives its exit status, -1 when it could not be started.

#include <string>
#include <vector>

namespace mvr::test {

std::string RunAndRead(const std::string& command, int* status = nullptr);

// 16-bit little-endian samples, as a decoder writes them ("-f s16le"), as
// floats from -1 to 1.
std::vector<float> FloatSamples(const std::string& bytes);

}  // namespace mvr::test
