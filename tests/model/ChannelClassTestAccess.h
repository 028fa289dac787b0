#pragma once
// Direct access to a channel's links, for building chains that no operation of
// the list makes (a loop, an event left out) and checking that every walk ends,
// and to whether its order index is in use.

#include <algorithm>
#include <cstdint>
#include <string>

#include "model/ChannelClass.h"

namespace mvr {

struct ChannelClassTestAccess {
    static void SetNextI(ChannelClass& cc, std::int32_t slot, std::int32_t next) {
        cc.events_.at(static_cast<std::size_t>(slot)).NextI = next;
    }
    // Names the data block the event at `slot` carries (cut to 20 characters,
    // padded with blanks), as a loaded project names it.
    static void SetBlockName(ChannelClass& cc, std::int32_t slot, const std::string& name) {
        const std::size_t d = static_cast<std::size_t>(cc.events_.at(static_cast<std::size_t>(slot)).DataIndex);
        auto& n = cc.blocks_.recs.at(d).Name;
        n.fill(' ');
        std::copy_n(name.begin(), std::min(name.size(), n.size()), n.begin());
    }
    // Whether the ordered index beside the chain is built (adds and deletions
    // then find their neighbours without walking the chain).
    static bool Indexed(const ChannelClass& cc) { return cc.orderState_ == ChannelClass::OrderState::Built; }
};

}  // namespace mvr
