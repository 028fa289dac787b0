// The paths file reader on arbitrary bytes: it must never read out of bounds,
// and every key it keeps is trimmed, lower-case and unique.

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "base/AppPaths_Class.h"
#include "platform/text/Encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::string path = [] {
        char tmpl[] = "/tmp/melvora-fuzz-paths-XXXXXX";
        const int fd = ::mkstemp(tmpl);
        if (fd >= 0) ::close(fd);
        return std::string(tmpl);
    }();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    mvr::AppPaths_Class paths;
    paths.LoadPaths(path, true);
    for (const auto& [key, value] : paths.Entries()) {
        if (key.empty() || value.empty()) __builtin_trap();
        if (key != mvr::text::ToLower(key)) __builtin_trap();
        if (key.front() == ' ' || key.back() == ' ') __builtin_trap();
    }
    return 0;
}
