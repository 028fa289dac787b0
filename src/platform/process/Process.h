#pragma once
// Starting other programs, and keeping to one running copy per user.

#include <string>
#include <vector>

namespace mvr::process {

// Splits a command line as the program writes one: blanks separate words, a
// double-quoted part keeps its blanks, the quotes themselves are dropped.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

struct StartResult {
    bool started = false;
    int exitCode = -1;        // when waited for and the program ended normally
    std::string errorText;    // the system's description when it could not start
};

// Starts the program named by the command line and waits until it has ended.
// `windowStyle` is the show value the caller asked for (0 hidden, 1 normal, ...);
// programs here open their windows as they like, so it is only passed along in
// the environment as MELVORA_WINDOW_STYLE.
StartResult StartAndWait(const std::string& commandLine, int windowStyle = 1);
// Starts the program without waiting.
StartResult StartDetached(const std::string& commandLine);

// Takes the per-user lock that marks a running instance of `name`. False when
// another process holds it. The lock is kept until the process ends.
bool AcquireSingleInstance(const std::string& name);

// Creates (or opens) a named marker that lives until the process ends; nothing
// tests it. Failures are ignored.
void CreateNamedMarker(const std::string& name);

}  // namespace mvr::process
