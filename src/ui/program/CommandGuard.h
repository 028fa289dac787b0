#pragma once
// The boundary of every command a window starts. A window connects its
// controls, menus and timers to what they do through ConnectCommand (in place
// of QObject::connect): whatever the command raises stops there. The failure
// is logged to the console, the user is told, and the controls come back (the
// restore the main window installs, which gives back whatever a run that never
// started took away). No exception leaves a Qt slot, timer or callback.

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace mvr {

// Runs a command; a failure is logged ("<where>: <what>"), told to the user and
// followed by the installed restore. Returns whether the command ran through.
bool RunGuarded(const QString& where, const std::function<void()>& command);

// What a failed command restores (the main window installs it; nullptr: nothing).
void InstallCommandRestore(std::function<void()> restore);

namespace guard_detail {

// The object behind a plain pointer or a QPointer.
template <class T>
T* Raw(T* p) {
    return p;
}
template <class T>
T* Raw(const QPointer<T>& p) {
    return p.data();
}

template <class F, class Tuple, std::size_t... I>
constexpr bool InvocableWith(std::index_sequence<I...>) {
    return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>...>;
}

// Calls f with the longest leading part of the signal's arguments it takes, as
// Qt does for a slot that takes fewer arguments than its signal gives.
template <std::size_t N, class F, class Tuple>
void CallLeading(F& f, Tuple& args) {
    if constexpr (InvocableWith<F, Tuple>(std::make_index_sequence<N>{})) {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            std::invoke(f, std::get<I>(args)...);
        }(std::make_index_sequence<N>{});
    } else {
        static_assert(N > 0, "the slot takes none of the ways the signal can call it");
        if constexpr (N > 0) CallLeading<N - 1>(f, args);
    }
}

template <class Context, class Slot>
auto Bind(Context* context, Slot slot) {
    if constexpr (std::is_member_function_pointer_v<Slot>) {
        return [context, slot](auto&&... a) -> decltype(std::invoke(slot, context, a...)) {
            return std::invoke(slot, context, a...);
        };
    } else {
        return slot;
    }
}

inline QString Where(const QObject* context) {
    if (!context) return QStringLiteral("a command");
    const QString name = context->objectName();
    return QStringLiteral("a command of %1").arg(name.isEmpty() ? QString::fromLatin1(context->metaObject()->className()) : name);
}

template <class Context, class Slot>
auto Guarded(Context* context, Slot slot) {
    return [context, f = Bind(context, std::move(slot))](auto&&... a) mutable -> void {
        std::tuple<decltype(a)&...> args(a...);
        RunGuarded(Where(context), [&] { CallLeading<sizeof...(a)>(f, args); });
    };
}

}  // namespace guard_detail

// QObject::connect with the slot behind the command boundary.
// Sender and context are plain pointers or QPointers.
template <class Sender, class Signal, class Context, class Slot>
QMetaObject::Connection ConnectCommand(const Sender& sender, Signal signal, const Context& context, Slot slot,
                                       Qt::ConnectionType type = Qt::AutoConnection) {
    auto* c = guard_detail::Raw(context);
    return QObject::connect(guard_detail::Raw(sender), signal, c, guard_detail::Guarded(c, std::move(slot)), type);
}

// The form without a context object: the sender is the context.
template <class Sender, class Signal, class Slot>
QMetaObject::Connection ConnectCommand(const Sender& sender, Signal signal, Slot slot) {
    auto* s = guard_detail::Raw(sender);
    return QObject::connect(s, signal, s, guard_detail::Guarded(s, std::move(slot)));
}

}  // namespace mvr
