/*
 * Asks for timer slack, name and priority on the calling thread alone; results are dropped, so one
 * refusal does not stop the next request.
 */
#include "platform/process/RealTimeHints.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

#include <algorithm>

namespace mvr::process {

void SetRealTimeHints(const char* threadName) noexcept {
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    ::pthread_setname_np(::pthread_self(), threadName);
    sched_param param{};
    // Where SCHED_FIFO goes up to 99, this gives 20.
    param.sched_priority = std::min(20, ::sched_get_priority_max(SCHED_FIFO));
    (void)::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &param);
}

}  // namespace mvr::process
