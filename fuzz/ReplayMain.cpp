// A plain main for the fuzz targets: runs the target once over every file named on the command line, or
// every file inside a folder named there, in sorted order. It takes the same command line as a libFuzzer
// replay (`-runs=0 -timeout=30 <corpus folder>`; options starting with '-' other than -timeout are ignored),
// so the same targets replay their corpora from any build, under that build's own sanitizers, with no
// libFuzzer and no second compiler.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

char gCurrent[4096] = "";

void OnTimeout(int) {
    static const char kText[] = "replay: timeout on input ";
    ssize_t ignored = write(STDERR_FILENO, kText, sizeof kText - 1);
    ignored = write(STDERR_FILENO, gCurrent, std::strlen(gCurrent));
    ignored = write(STDERR_FILENO, "\n", 1);
    (void)ignored;
    _exit(70);
}

bool ReadAll(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);

    unsigned timeoutSeconds = 0;
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("-timeout=", 0) == 0) {
            timeoutSeconds = static_cast<unsigned>(std::strtoul(arg.c_str() + 9, nullptr, 10));
            continue;
        }
        if (!arg.empty() && arg[0] == '-') continue;
        std::error_code error;
        if (std::filesystem::is_directory(arg, error)) {
            std::vector<std::filesystem::path> found;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg, error))
                if (entry.is_regular_file()) found.push_back(entry.path());
            if (error) {
                std::fprintf(stderr, "replay: cannot list %s: %s\n", arg.c_str(), error.message().c_str());
                return 2;
            }
            std::sort(found.begin(), found.end());
            inputs.insert(inputs.end(), found.begin(), found.end());
        } else {
            inputs.emplace_back(arg);
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: %s [-timeout=SECONDS] FILE-OR-FOLDER...\n", argv[0]);
        return 2;
    }
    if (timeoutSeconds > 0) signal(SIGALRM, OnTimeout);

    std::vector<std::uint8_t> bytes;
    for (const auto& path : inputs) {
        if (!ReadAll(path, bytes)) {
            std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
            return 2;
        }
        std::snprintf(gCurrent, sizeof gCurrent, "%s", path.c_str());
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", path.c_str(), bytes.size());
        if (timeoutSeconds > 0) alarm(timeoutSeconds);
        // An empty vector's data() may be null; the target gets a valid pointer either way.
        static const std::uint8_t kNothing = 0;
        LLVMFuzzerTestOneInput(bytes.empty() ? &kNothing : bytes.data(), bytes.size());
        if (timeoutSeconds > 0) alarm(0);
    }
    std::fprintf(stderr, "replay: %zu inputs, no fault\n", inputs.size());
    return 0;
}
