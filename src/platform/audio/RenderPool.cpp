#include "platform/audio/RenderPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/vst/FaultGuard.h"

namespace mvr::audio::core {
namespace {

thread_local bool tlsInTask = false;

struct Job {
    const std::function<void(std::size_t)>* task = nullptr;
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
};

class Pool {
public:
    ~Pool() { Resize(0); }

    void Resize(int helpers) {
        std::lock_guard run(runLock_);
        {
            std::lock_guard lock(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
        stop_ = false;
        for (int i = 0; i < helpers; ++i) threads_.emplace_back([this] { Work(); });
        helpers_.store(helpers);
    }

    int Helpers() const { return helpers_.load(); }

    bool Shares(std::size_t count) const { return count > 1 && helpers_.load() > 0 && !tlsInTask; }

    void Run(std::size_t count, const std::function<void(std::size_t)>& task) {
        std::unique_lock run(runLock_, std::defer_lock);
        if (!Shares(count) || !run.try_lock()) {
            for (std::size_t i = 0; i < count; ++i) task(i);
            return;
        }
        auto job = std::make_shared<Job>();
        job->task = &task;
        job->count = count;
        {
            std::lock_guard lock(lock_);
            job_ = job;
            generation_.fetch_add(1, std::memory_order_release);
        }
        // Helpers still spinning from the last job take this one without a wake-up.
        if (sleepers_.load(std::memory_order_acquire) > 0) wake_.notify_all();
        Take(*job);
        // The tasks are short: the caller waits for the last ones by yielding.
        while (job->done.load(std::memory_order_acquire) != count) std::this_thread::yield();
        std::lock_guard lock(lock_);
        job_.reset();
    }

private:
    // Runs tasks of the job until none is left.
    static void Take(Job& job) {
        tlsInTask = true;
        for (std::size_t i = job.next.fetch_add(1); i < job.count; i = job.next.fetch_add(1)) {
            (*job.task)(i);
            job.done.fetch_add(1, std::memory_order_release);
        }
        tlsInTask = false;
    }

    void Work() {
        vst::PrepareThreadForGuardedCalls();  // a helper may render a plug-in's stream
        std::uint64_t seen = generation_.load(std::memory_order_acquire);
        for (;;) {
            // A job follows the last one within a block's time while an export
            // renders: spin a little before sleeping.
            const auto until = std::chrono::steady_clock::now() + kSpin;
            while (generation_.load(std::memory_order_acquire) == seen && !stop_.load(std::memory_order_acquire) &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(lock_);
                if (generation_.load(std::memory_order_acquire) == seen && !stop_.load()) {
                    sleepers_.fetch_add(1, std::memory_order_acq_rel);
                    wake_.wait(lock, [&] { return stop_.load() || generation_.load() != seen; });
                    sleepers_.fetch_sub(1, std::memory_order_acq_rel);
                }
                if (stop_.load()) return;
                seen = generation_.load();
                job = job_;
            }
            if (job) Take(*job);
        }
    }

    static constexpr std::chrono::microseconds kSpin{300};

    std::mutex runLock_;  // one job at a time
    std::mutex lock_;
    std::condition_variable wake_;
    std::shared_ptr<Job> job_;
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<int> sleepers_{0};
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
    std::atomic<int> helpers_{0};
};

Pool& ThePool() {
    // Lives for the whole process, like the engine, so no render ever meets a
    // pool that is gone.
    static Pool* pool = [] {
        auto* p = new Pool();
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        p->Resize(static_cast<int>(cores) - 1);
        return p;
    }();
    return *pool;
}

}  // namespace

void RunOnRenderPool(std::size_t count, const std::function<void(std::size_t)>& task) { ThePool().Run(count, task); }

bool RenderPoolShares(std::size_t count) { return ThePool().Shares(count); }

void SetRenderPoolThreads(int threads) {
    if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    ThePool().Resize(threads - 1);
}

int RenderPoolThreads() { return ThePool().Helpers() + 1; }

}  // namespace mvr::audio::core
