#include "platform/WinWindowPos.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace win {
namespace {

template <typename T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

// Keeps the topmost windows of the process above the other programs' windows on an X
// display. A window manager stacks the windows it manages itself (the topmost hint
// becomes _NET_WM_STATE_ABOVE); without one nothing keeps a window up, and a program
// that maps its window later (the office suite's document window) covers it. The
// keeper watches the root window's children being mapped, configured and circulated
// and restacks each topmost window that has come to lie below such a window directly
// above it. Qt writes its own stacking requests into the connection's buffer without
// sending them while no event arrives, which is why a raise() from a timer never
// reached the server; the keeper flushes each request.
class TopmostKeeper final : public QAbstractNativeEventFilter {
public:
    // Null when the application does not run on X11.
    static TopmostKeeper* instance()
    {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->connection())
            return nullptr;
        static TopmostKeeper* keeper = new TopmostKeeper(x11->connection());
        return keeper;
    }

    void setTopmost(QWindow* window, bool topmost)
    {
        m_windows.removeIf([window](const QPointer<QWindow>& w) { return w.isNull() || w == window; });
        if (!topmost)
            return;
        m_windows.append(window);
        const xcb_window_t id = static_cast<xcb_window_t>(window->winId());
        watchRoot(id);
        const quint32 values[] = {XCB_STACK_MODE_ABOVE};
        xcb_configure_window(m_conn, id, XCB_CONFIG_WINDOW_STACK_MODE, values);
        xcb_flush(m_conn);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (m_windows.isEmpty() || eventType != "xcb_generic_event_t")
            return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        switch (ev->response_type & ~0x80) {
        case XCB_MAP_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(ev);
            if (!e->override_redirect)
                restackAbove(e->event, e->window);
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(ev);
            if (!e->override_redirect)
                restackAbove(e->event, e->window);
            break;
        }
        case XCB_CIRCULATE_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_circulate_notify_event_t*>(ev);
            if (e->place == XCB_PLACE_ON_TOP)
                restackAbove(e->event, e->window);
            break;
        }
        default:
            break;
        }
        return false; // Qt sees every event as before
    }

private:
    explicit TopmostKeeper(xcb_connection_t* conn) : m_conn(conn)
    {
        const xcb_setup_t* setup = xcb_get_setup(conn);
        m_idMask = setup->resource_id_mask;
        m_idBase = setup->resource_id_base;
        qGuiApp->installNativeEventFilter(this);
    }

    // Windows of this process carry the connection's resource id base.
    bool ours(xcb_window_t w) const { return (w & ~m_idMask) == (m_idBase & ~m_idMask); }

    // Adds the notification of the root's children to the events the root already sends
    // this connection (Qt selects its own on the root; they are kept).
    void watchRoot(xcb_window_t window)
    {
        XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, window), nullptr), &std::free);
        if (!tree || tree->root == m_root)
            return;
        m_root = tree->root;
        XcbReply<xcb_get_window_attributes_reply_t> attrs(
            xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, m_root), nullptr),
            &std::free);
        const quint32 mask[] = {(attrs ? attrs->your_event_mask : 0u) | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_change_window_attributes(m_conn, m_root, XCB_CW_EVENT_MASK, mask);
    }

    // other (a child of the root, of another program) was shown or moved in the
    // stacking: each visible topmost window that is a child of the root and now lies
    // below it goes directly above it, in the order they had among themselves.
    void restackAbove(xcb_window_t parent, xcb_window_t other)
    {
        if (parent != m_root || m_root == XCB_NONE || ours(other))
            return;
        XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, m_root), nullptr), &std::free);
        if (!tree)
            return;
        const xcb_window_t* children = xcb_query_tree_children(tree.get()); // bottom to top
        const int count = xcb_query_tree_children_length(tree.get());
        const auto indexOf = [&](xcb_window_t w) {
            for (int i = 0; i < count; ++i)
                if (children[i] == w)
                    return i;
            return -1;
        };
        const int otherIndex = indexOf(other);
        if (otherIndex < 0)
            return;
        xcb_window_t sibling = other;
        bool moved = false;
        for (int i = 0; i < otherIndex; ++i) {
            for (const QPointer<QWindow>& w : std::as_const(m_windows)) {
                if (!w || !w->isVisible() || static_cast<xcb_window_t>(w->winId()) != children[i])
                    continue;
                const quint32 values[] = {sibling, XCB_STACK_MODE_ABOVE};
                xcb_configure_window(m_conn, children[i],
                                     XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
                sibling = children[i];
                moved = true;
            }
        }
        if (moved)
            xcb_flush(m_conn);
    }

    xcb_connection_t* m_conn;
    xcb_window_t m_root = XCB_NONE;
    quint32 m_idMask = 0;
    quint32 m_idBase = 0;
    QList<QPointer<QWindow>> m_windows;
};

} // namespace

bool SetWindowPos(QWindow* window, WindowInsertAfter insertAfter)
{
    if (!window)
        return false;
    const bool topmost = insertAfter == HWND_TOPMOST;
    if (window->flags().testFlag(Qt::WindowStaysOnTopHint) != topmost)
        window->setFlag(Qt::WindowStaysOnTopHint, topmost);
    if (TopmostKeeper* keeper = TopmostKeeper::instance())
        keeper->setTopmost(window, topmost);
    else if (topmost)
        window->raise();
    return true;
}

} // namespace win
