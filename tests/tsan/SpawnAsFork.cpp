// Linked into every program of the ThreadSanitizer build (and only there).
//
// Qt starts a process (QProcess) through the C library's clone() with CLONE_VM | CLONE_VFORK: the child runs
// in the parent's memory until it execs. ThreadSanitizer's clone() treats every clone that is not a thread as
// a fork and marks the child as one forked from a threaded process; sharing the parent's memory, the child
// marks the parent so. From then on the parent's thread that started the process reports no race, and the
// next thread the parent starts stops it ("starting new threads after multi-threaded fork is not supported").
//
// A program's own definition comes before the sanitizer's, so this one takes such a clone and asks for a plain
// fork instead, as ThreadSanitizer itself does for vfork(): the child gets a copy of the memory and the parent
// stays as it was. The child only sets up its descriptors and execs, which it does as well in a copy; Qt learns
// of a failed exec through a pipe either way. Clones that make threads, or that share no memory, go to the
// sanitizer as they are.

#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) {
    va_list more;
    va_start(more, arg);
    pid_t* parentTid = va_arg(more, pid_t*);
    void* tls = va_arg(more, void*);
    pid_t* childTid = va_arg(more, pid_t*);
    va_end(more);

    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const auto next = reinterpret_cast<Clone>(::dlsym(RTLD_NEXT, "clone"));
    if ((flags & CLONE_VM) && !(flags & CLONE_THREAD)) flags &= ~(CLONE_VM | CLONE_VFORK);
    return next(fn, stack, flags, arg, parentTid, tls, childTid);
}
