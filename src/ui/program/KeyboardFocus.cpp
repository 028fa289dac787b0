#include "ui/program/KeyboardFocus.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <unordered_set>

namespace mvr {

namespace {

// A reply of the X server, freed with it.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class Reply>
using XcbReply = std::unique_ptr<Reply, FreeReply>;

}  // namespace

bool ProgramHasKeyboard() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) return QGuiApplication::focusWindow() != nullptr;

    std::unordered_set<xcb_window_t> own;
    for (const QWindow* w : QGuiApplication::allWindows())
        if (w->handle() != nullptr) own.insert(static_cast<xcb_window_t>(w->winId()));
    const XcbReply<xcb_get_input_focus_reply_t> focus{
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)};
    if (focus == nullptr) return QGuiApplication::focusWindow() != nullptr;
    // The focus may lie on a window inside one of ours, or on the frame a
    // window manager put around it: its ancestors are looked at too. A window
    // gone meanwhile answers with an error, which ends the search.
    xcb_window_t window = focus->focus;
    for (int depth = 0; window != XCB_NONE && window != XCB_INPUT_FOCUS_POINTER_ROOT && depth < 64; ++depth) {
        if (own.count(window) != 0) return true;
        xcb_generic_error_t* error = nullptr;
        const XcbReply<xcb_query_tree_reply_t> tree{
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), &error)};
        std::free(error);
        if (tree == nullptr || tree->parent == tree->root) break;
        window = tree->parent;
    }
    return false;
}

}  // namespace mvr
