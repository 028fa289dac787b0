#pragma once
// What the editors' logic needs of the program above it: the dispatcher. The
// program installs it at start-up; tests install the real dispatcher or a
// recorder. Unset, a message goes nowhere and "sends" Const_NoValue. Main
// thread only.

#include <cstdint>
#include <functional>
#include <span>

#include "base/ServiceHooks.h"
#include "model/ModelGlobals.h"
#include "model/MsgTypes.h"

namespace mvr {

struct EditorServices {
    // SendMsg with the given arguments (at most eight; the rest are missing).
    std::function<std::int32_t(std::int32_t Code, std::span<const MsgArg> Args)> SendMsg;
};

inline constexpr auto kEditorServiceHooks = hooks::List(hooks::Hook("SendMsg", &EditorServices::SendMsg));
static_assert(hooks::ListsEveryMember<EditorServices>(kEditorServiceHooks), "list every member of EditorServices");
EditorServices& EditorHooks();

// Sends one message through the installed dispatcher.
template <class... A>
std::int32_t EditorSendMsg(std::int32_t Code, A&&... Args) {
    static_assert(sizeof...(A) <= 8, "a message carries at most eight arguments");
    const MsgArg args[sizeof...(A) + 1] = {MsgArg(std::forward<A>(Args))..., MsgArg()};
    auto& send = EditorHooks().SendMsg;
    if (!send) return Const_NoValue;
    return send(Code, std::span<const MsgArg>(args, sizeof...(A)));
}

}  // namespace mvr
