/*
 * Turns an event's data variant into a message argument, with an empty variant becoming a missing
 * argument.
 */
#include "model/MsgTypes.h"

#include <type_traits>

namespace mvr {

MsgArg MsgArg::FromEventData(const EventData& data) {
    return std::visit(
        [](const auto& v) -> MsgArg {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) return MsgArg();
            else return MsgArg(v);
        },
        data);
}

}  // namespace mvr
