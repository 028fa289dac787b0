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
StartResult StartAndWait(const std::string& commandLine);
// Starts the program without waiting.
StartResult StartDetached(const std::string& commandLine);

// Takes the per-user lock that marks a running instance of `name`. False when
// another process of this user holds it, whatever session or runtime folder it
// was started from. The lock is kept until the process ends.
bool AcquireSingleInstance(const std::string& name);

// Creates (or opens) a named marker that lives until the process ends; nothing
// tests it. Failures are ignored.
void CreateNamedMarker(const std::string& name);

}  // namespace mvr::process
