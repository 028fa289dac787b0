#pragma once
// Threads that render the sources of a mixer pulled offline side by side (an
// export renders the output streams on every core). Inside the engine; callers
// set the number of threads with SetOfflineRenderThreads.
//
// One job runs at a time: a Run that finds the pool busy, or that comes from a
// thread already running a job's task (a mixer inside a mixer), runs its tasks
// itself, one after the other.

#include <cstddef>
#include <functional>

namespace mvr::audio::core {

// Runs task(0) .. task(count - 1) on the pool's threads and the calling thread,
// and returns when all have run.
void RunOnRenderPool(std::size_t count, const std::function<void(std::size_t)>& task);
// Whether a Run of `count` tasks would share them out.
bool RenderPoolShares(std::size_t count);

void SetRenderPoolThreads(int threads);
int RenderPoolThreads();

}  // namespace mvr::audio::core
