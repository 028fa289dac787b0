#pragma once
// A window manager of the test's own on a private X display, for checks of what
// a program shows before it lets its events run. Like a real one, it answers a
// program's request to show a window only a while later (the program has moved
// on by then), and, like a compositing one, it keeps every top-level window's
// picture apart: a window shows nothing of its contents until its program
// paints it after it was mapped. It honours every request to move, size and
// restack, and draws no frames.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

typedef struct _XDisplay Display;

namespace mvr::test {

class LateWindowManager {
public:
    // Takes the display's window management, mapping each window `delay` after it was asked to.
    LateWindowManager(const std::string& display, std::chrono::milliseconds delay);
    ~LateWindowManager();
    LateWindowManager(const LateWindowManager&) = delete;
    LateWindowManager& operator=(const LateWindowManager&) = delete;

    // False when the display could not be opened, had a window manager already,
    // or lacks the Composite extension.
    bool Running() const { return running_; }

private:
    void Run();

    Display* display_ = nullptr;
    std::chrono::milliseconds delay_;
    std::atomic<bool> stop_{false};
    bool running_ = false;
    std::thread thread_;
};

}  // namespace mvr::test
