#pragma once
// Direct access to a channel's links, for building chains that no operation of
// the list makes (a loop, an event left out) and checking that every walk ends,
// and to whether its order index is in use.

#include <cstdint>

#include "model/ChannelClass.h"

namespace mvr {

struct ChannelClassTestAccess {
    static void SetNextI(ChannelClass& cc, std::int32_t slot, std::int32_t next) {
        cc.events_.at(static_cast<std::size_t>(slot)).NextI = next;
    }
    // Whether the ordered index beside the chain is built (adds and deletions
    // then find their neighbours without walking the chain).
    static bool Indexed(const ChannelClass& cc) { return cc.orderState_ == ChannelClass::OrderState::Built; }
};

}  // namespace mvr
