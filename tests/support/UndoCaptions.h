#pragma once
// Stands in for the undo stacks while it lives: records the caption of each
// undo step pushed, keeps no step, and puts back the target it replaced.

#include <string>
#include <vector>

#include "model/UndoPush.h"

namespace mvr::test {

class UndoCaptions final : public UndoPushTarget {
public:
    UndoCaptions() : before_(InstallUndoPushTarget(this)) {}
    ~UndoCaptions() override { InstallUndoPushTarget(before_); }
    UndoCaptions(const UndoCaptions&) = delete;
    UndoCaptions& operator=(const UndoCaptions&) = delete;
    UndoPushResult Push(const UndoPushRequest& r) override {
        Steps.push_back(r.Caption);
        return {};
    }
    void PopUndoStep() override {}
    std::vector<std::string> Steps;

private:
    UndoPushTarget* before_;
};

}  // namespace mvr::test
