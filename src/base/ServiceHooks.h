#pragma once
// The members of a services struct (the optional functions and interface
// pointers through which a lower layer reaches a higher one) listed once, by
// name, beside the struct:
//
//     inline constexpr auto kModelServiceHooks = hooks::List(
//         hooks::Hook("SendDeleteEvent", &ModelServices::SendDeleteEvent), ...);
//     static_assert(hooks::ListsEveryMember<ModelServices>(kModelServiceHooks));
//
// The static_assert fails to compile when a member is added to the struct and
// not to its list, so the start-up wiring's check (which walks the lists) can
// never miss a hook.

#include <cstddef>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace mvr::hooks {

// One member of a services struct C, of type M.
template <class C, class M>
struct HookMember {
    const char* Name;
    M C::* Member;
};

template <class C, class M>
constexpr HookMember<C, M> Hook(const char* name, M C::* member) {
    return {name, member};
}

template <class... H>
constexpr std::tuple<H...> List(H... hooks) {
    return {hooks...};
}

// Whether something is installed in a hook.
template <class Sig>
bool IsInstalled(const std::function<Sig>& f) {
    return static_cast<bool>(f);
}
template <class T>
bool IsInstalled(T* p) {
    return p != nullptr;
}

// A hook as the wiring check reports it: "Struct.Member" and whether it is filled.
struct HookState {
    std::string Name;
    bool Installed = false;
};

// Appends the state of every hook of `list` in `services`, named Group.Member.
template <class C, class Tuple>
void AppendStates(std::vector<HookState>& out, const char* group, const C& services, const Tuple& list) {
    std::apply(
        [&](const auto&... h) {
            (out.push_back(HookState{std::string(group) + "." + h.Name, IsInstalled(services.*(h.Member))}), ...);
        },
        list);
}

// Runs a hook with Args when something is installed in it, else Plain, the
// hook's plain thing, with the same Args.
template <class Sig, class Plain, class... A>
void CallOr(const std::function<Sig>& hook, Plain&& plain, A&&... args) {
    if (hook)
        hook(std::forward<A>(args)...);
    else
        std::forward<Plain>(plain)(std::forward<A>(args)...);
}

namespace detail {
// Converts to any member type; used only in unevaluated brace-initialisations.
struct AnyMember {
    template <class T>
    operator T() const;
};

template <class C, class... A>
constexpr std::size_t CountMembers() {
    if constexpr (requires { C{A{}..., AnyMember{}}; })
        return CountMembers<C, A..., AnyMember>();
    else
        return sizeof...(A);
}
}  // namespace detail

// The number of members of an aggregate whose members are all hooks.
template <class C>
constexpr std::size_t MemberCount() {
    return detail::CountMembers<C>();
}

namespace detail {
template <class A, class B>
constexpr bool SameMember(const A& a, const B& b) {
    if constexpr (std::is_same_v<A, B>)
        return a.Member == b.Member;
    else
        return false;
}

template <class Tuple>
constexpr bool AllDistinct(const Tuple& list) {
    return std::apply(
        [](const auto&... a) {
            std::size_t same = 0;
            // Each hook equals itself once; any further match is a member listed twice.
            (([&](const auto& x) { ((same += SameMember(x, a) ? 1 : 0), ...); }(a)), ...);
            return same == sizeof...(a);
        },
        list);
}
}  // namespace detail

// True when the list names every member of the struct once.
template <class C, class Tuple>
constexpr bool ListsEveryMember(const Tuple& list) {
    return std::tuple_size_v<Tuple> == MemberCount<C>() && detail::AllDistinct(list);
}

}  // namespace mvr::hooks
