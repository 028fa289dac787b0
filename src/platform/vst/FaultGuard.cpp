#include "platform/vst/FaultGuard.h"

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define MVR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MVR_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(MVR_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

namespace mvr::vst {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// A fault this close to the thread's stack pointer is taken for the stack running out.
constexpr std::uintptr_t kStackReach = 64 * 1024;

// One guarded call in progress on this thread; calls nest through `outer`.
struct Frame {
    sigjmp_buf jump;
    Frame* outer = nullptr;
    Fault fault;
};

// The thread's guard state, the one thing the handler reads of the thread: in
// the thread's static block (initial-exec), so no touch of it ever allocates.
#define MVR_GUARD_STATE __attribute__((tls_model("initial-exec")))
constinit thread_local Frame* tFrame MVR_GUARD_STATE = nullptr;
std::atomic<std::uint64_t> gCaught{0};
struct sigaction gPrevious[sizeof(kSignals) / sizeof(kSignals[0])];
std::once_flag gInstalled;

// The handler's own stack on one thread: generous beside what the handler needs,
// since a handler it hands a fault on to (a sanitizer's report) runs on it too;
// below it a page that no one may touch, so that a handler that ran off it faults
// at once rather than writing over other memory. Made by the first preparation on
// the thread and freed when the thread ends.
class SignalStack {
public:
    SignalStack() {
        stack_t current{};
        if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) {
            ready_ = true;  // the thread has one already (a sanitizer's): it serves
            return;
        }
        const long page = sysconf(_SC_PAGESIZE);
        guard_ = page > 0 ? static_cast<std::size_t>(page) : 4096;
        size_ = kBytes < static_cast<std::size_t>(MINSIGSTKSZ) * 4 ? static_cast<std::size_t>(MINSIGSTKSZ) * 4 : kBytes;
        void* block = mmap(nullptr, guard_ + size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (block == MAP_FAILED) return;
        if (mprotect(block, guard_, PROT_NONE) != 0) {
            munmap(block, guard_ + size_);
            return;
        }
        stack_t ours{};
        ours.ss_sp = static_cast<char*>(block) + guard_;
        ours.ss_size = size_;
        ours.ss_flags = 0;
        if (sigaltstack(&ours, nullptr) != 0) {
            munmap(block, guard_ + size_);
            return;
        }
        block_ = block;
        ready_ = true;
    }

    ~SignalStack() {
        if (block_ == nullptr) return;
        // Switched off first (only when it is still ours), so no signal lands on freed memory.
        stack_t current{};
        if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == static_cast<char*>(block_) + guard_ &&
            (current.ss_flags & SS_DISABLE) == 0) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            if (sigaltstack(&off, nullptr) != 0) return;  // running on it: keep the memory
        }
        munmap(block_, guard_ + size_);
    }

    SignalStack(const SignalStack&) = delete;
    SignalStack& operator=(const SignalStack&) = delete;

    bool Ready() const { return ready_; }

private:
    static constexpr std::size_t kBytes = 256 * 1024;
    void* block_ = nullptr;
    std::size_t guard_ = 0;
    std::size_t size_ = 0;
    bool ready_ = false;
};

constinit thread_local bool tPrepared MVR_GUARD_STATE = false;

const struct sigaction* PreviousFor(int sig) {
    for (std::size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i)
        if (kSignals[i] == sig) return &gPrevious[i];
    return nullptr;
}

// The interrupted thread's stack pointer; 0 where the machine is not known here.
std::uintptr_t StackPointerOf(const void* context) {
    if (context == nullptr) return 0;
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.sp);
#else
    static_cast<void>(uc);
    return 0;
#endif
}

bool AtStackPointer(std::uintptr_t address, const void* context) {
    const std::uintptr_t sp = StackPointerOf(context);
    if (sp == 0) return false;
    return address <= sp ? sp - address <= kStackReach : address - sp <= kStackReach;
}

// A SIGABRT is the guarded call's own when this process raised it (abort()
// raises it on the calling thread); one that another process sent is not, nor
// the abort() with which AddressSanitizer ends the process after its report (a
// fault of ours that it found inside the call).
bool RaisedHere(const siginfo_t* info) {
#if defined(MVR_ADDRESS_SANITIZER)
    if (__asan_report_present() != 0) return false;
#endif
    return info != nullptr && info->si_code <= 0 && info->si_pid == getpid();
}

void OnFault(int sig, siginfo_t* info, void* context) {
    Frame* f = tFrame;
    if (f != nullptr && (sig != SIGABRT || RaisedHere(info))) {
        const auto address = sig == SIGABRT || info == nullptr ? std::uintptr_t{0}
                                                                : reinterpret_cast<std::uintptr_t>(info->si_addr);
        f->fault.signal = sig;
        f->fault.address = address;
        f->fault.stackOverflow = sig == SIGSEGV && AtStackPointer(address, context);
        siglongjmp(f->jump, 1);
    }
    // Not a fault of a guarded call: the handler before ours decides.
    const struct sigaction* prev = PreviousFor(sig);
    if (prev != nullptr && (prev->sa_flags & SA_SIGINFO) != 0 && prev->sa_sigaction != nullptr) {
        prev->sa_sigaction(sig, info, context);
        return;
    }
    if (prev != nullptr && prev->sa_handler != SIG_DFL && prev->sa_handler != SIG_IGN) {
        prev->sa_handler(sig);
        return;
    }
    // The default action: returning runs the faulting instruction again, which
    // now ends the process as it would have without us. A SIGABRT is no
    // instruction: it is raised again, and ends the process once the handler
    // returns (abort() itself would raise it again too).
    signal(sig, SIG_DFL);
    if (sig == SIGABRT) raise(sig);
}

void Install() {
    struct sigaction action {};
    action.sa_sigaction = &OnFault;
    sigemptyset(&action.sa_mask);
    // On the thread's signal stack: a stack overflow leaves no room on the thread's own.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (std::size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i)
        sigaction(kSignals[i], &action, &gPrevious[i]);
}

}  // namespace

bool PrepareThreadForGuardedCalls() {
    if (tPrepared) return true;
    // Made once per thread, freed with the thread's other thread-local objects.
    thread_local SignalStack stack;
    tPrepared = stack.Ready();
    return tPrepared;
}

bool CallGuarded(void (*call)(void*), void* context, Fault* fault) {
    std::call_once(gInstalled, Install);
    // The thread's signal stack and guard state are in place before the plug-in runs.
    PrepareThreadForGuardedCalls();
    Frame frame;
    frame.outer = tFrame;
    // The signal mask is not saved (that would cost a system call on every
    // guarded call); the one signal the handler's jump leaves blocked is
    // unblocked on the way back instead.
    if (sigsetjmp(frame.jump, 0) != 0) {
        // Back from the handler: the call faulted.
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, frame.fault.signal);
        pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
        tFrame = frame.outer;
        gCaught.fetch_add(1, std::memory_order_relaxed);
        if (fault != nullptr) *fault = frame.fault;
        return false;
    }
    tFrame = &frame;
    bool ok = true;
    try {
        call(context);
    } catch (...) {
        ok = false;
    }
    tFrame = frame.outer;
    if (!ok) {
        gCaught.fetch_add(1, std::memory_order_relaxed);
        if (fault != nullptr) *fault = Fault{};
    }
    return ok;
}

const char* FaultKind(const Fault& fault) {
    switch (fault.signal) {
        case 0: return "C++ exception";
        case SIGSEGV: return fault.stackOverflow ? "stack overflow" : "access violation";
        case SIGBUS: return "bus error";
        case SIGFPE: return "arithmetic fault";
        case SIGILL: return "illegal instruction";
        case SIGABRT: return "abort";
        default: return "fault";
    }
}

void DescribeFault(const Fault& fault, char* text, std::size_t size) {
    const char* what = FaultKind(fault);
    if (fault.signal == 0)
        std::snprintf(text, size, "%s", what);
    else if (fault.signal == SIGABRT)
        std::snprintf(text, size, "%s (signal %d)", what, fault.signal);
    else
        std::snprintf(text, size, "%s (signal %d) at 0x%016" PRIxPTR, what, fault.signal, fault.address);
}

std::string DescribeFault(const Fault& fault) {
    char text[96];
    DescribeFault(fault, text, sizeof text);
    return text;
}

std::uint64_t CaughtFaults() { return gCaught.load(std::memory_order_relaxed); }

}  // namespace mvr::vst
