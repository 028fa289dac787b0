/*
 * Collects a shell command's output through a pipe, and turns raw sample bytes into floats.
 */
#include "support/RunAndRead.h"

#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace mvr::test {

std::string RunAndRead(const std::string& command, int* status) {
    std::string out;
    if (status) *status = -1;
    FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr) return out;
    std::array<char, 4096> buf{};
    // The pipe is read to its end before pclose, so a command with much output cannot block on a
    // full pipe while it is waited for.
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int raw = ::pclose(p);
    if (status && raw != -1 && WIFEXITED(raw)) *status = WEXITSTATUS(raw);
    return out;
}

std::vector<float> FloatSamples(const std::string& bytes) {
    // An odd last byte is dropped: 5 bytes give 2 samples.
    std::vector<float> out(bytes.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::int16_t v;
        std::memcpy(&v, bytes.data() + 2 * i, 2);
        out[i] = v / 32768.0f;
    }
    return out;
}

}  // namespace mvr::test
