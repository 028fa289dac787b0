#include "platform/audio/RenderPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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
            ++generation_;
        }
        wake_.notify_all();
        Take(*job);
        {
            std::unique_lock lock(lock_);
            finished_.wait(lock, [&] { return job->done.load() == count; });
            job_.reset();
        }
    }

private:
    // Runs tasks of the job until none is left.
    void Take(Job& job) {
        tlsInTask = true;
        for (std::size_t i = job.next.fetch_add(1); i < job.count; i = job.next.fetch_add(1)) {
            (*job.task)(i);
            if (job.done.fetch_add(1) + 1 == job.count) {
                std::lock_guard lock(lock_);
                finished_.notify_all();
            }
        }
        tlsInTask = false;
    }

    void Work() {
        std::uint64_t seen = 0;
        {
            std::lock_guard lock(lock_);
            seen = generation_;
        }
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(lock_);
                wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
                if (stop_) return;
                seen = generation_;
                job = job_;
            }
            if (job) Take(*job);
        }
    }

    std::mutex runLock_;  // one job at a time
    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::shared_ptr<Job> job_;
    std::uint64_t generation_ = 0;
    bool stop_ = false;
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
