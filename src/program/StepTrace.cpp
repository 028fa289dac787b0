/*
 * Keeps one process-wide list of step texts, dropping the oldest when full; the reference from
 * Recorded shows later changes too.
 */
#include "program/StepTrace.h"

namespace mvr::steps {
namespace {

std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

}  // namespace

void Record(const std::string& Step) {
    std::vector<std::string>& t = Trace();
    if (t.size() >= kStepTraceLimit) t.erase(t.begin());
    t.push_back(Step);
}

const std::vector<std::string>& Recorded() { return Trace(); }

void Clear() { Trace().clear(); }

}  // namespace mvr::steps
