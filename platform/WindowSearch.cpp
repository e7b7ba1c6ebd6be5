#include "WindowSearch.h"

#include <QByteArray>
#include <QMetaObject>
#include <QSocketNotifier>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

namespace {

struct ConnectionCloser {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

struct ReplyFree {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, ReplyFree>;

Connection Connect() {
    // Opening a display must not depend on Qt: the test runs before the
    // application object exists.
    Connection connection(xcb_connect(nullptr, nullptr));
    if (connection && xcb_connection_has_error(connection.get()) != 0) connection.reset();
    return connection;
}

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The title as each kind of WM_NAME text would hold it: UTF-8, and Latin-1
// for STRING (and COMPOUND_TEXT, which equals it for Latin-1 text without
// escape sequences) when the title fits that set.
struct TitleForms {
    QByteArray utf8;
    QByteArray latin1;
    bool fitsLatin1 = false;
};

TitleForms FormsOf(const QString& title) {
    TitleForms forms;
    forms.utf8 = title.toUtf8();
    forms.fitsLatin1 = true;
    for (const QChar c : title) forms.fitsLatin1 = forms.fitsLatin1 && c.unicode() < 256 && c.unicode() != 0x1B;
    if (forms.fitsLatin1) forms.latin1 = title.toLatin1();
    return forms;
}

struct Atoms {
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t compoundText = XCB_ATOM_NONE;
};

bool PropertyEquals(xcb_get_property_reply_t* reply, const TitleForms& forms, const Atoms& atoms) {
    if (reply == nullptr || reply->format != 8 || reply->bytes_after != 0) return false;
    const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    if (reply->type == atoms.utf8String) return value == forms.utf8;
    if (reply->type == XCB_ATOM_STRING || reply->type == atoms.compoundText) {
        return forms.fitsLatin1 && value == forms.latin1;
    }
    return false;
}

// Long enough for any title that can match; a longer one cannot.
uint32_t TitleLengthInWords(const TitleForms& forms) { return uint32_t(forms.utf8.size() / 4 + 2); }

// Walks the whole tree from `top` level by level; every request of a level
// goes out before the first reply is awaited, so a desktop costs a few round
// trips, not a few per window. With `eventMask`, each window is first asked
// for those notifications: anything that changes after a window's request
// is then told by an event, anything before it is in the replies.
bool TreeHoldsTitle(xcb_connection_t* c, xcb_window_t top, const TitleForms& forms, const Atoms& atoms,
                    uint32_t eventMask = 0) {
    const uint32_t lengthInWords = TitleLengthInWords(forms);
    std::vector<xcb_window_t> level{top};
    while (!level.empty()) {
        std::vector<xcb_query_tree_cookie_t> trees;
        std::vector<xcb_get_property_cookie_t> netNames, names;
        trees.reserve(level.size());
        netNames.reserve(level.size());
        names.reserve(level.size());
        for (const xcb_window_t w : level) {
            // A window gone meanwhile answers with an error, which the
            // event reader drops.
            if (eventMask != 0) xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &eventMask);
            trees.push_back(xcb_query_tree(c, w));
            netNames.push_back(xcb_get_property(c, 0, w, atoms.netWmName, XCB_GET_PROPERTY_TYPE_ANY, 0, lengthInWords));
            names.push_back(xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, lengthInWords));
        }
        bool found = false;
        std::vector<xcb_window_t> next;
        for (size_t i = 0; i < level.size(); ++i) {
            // Every reply is collected, also after a match, so none is left queued.
            Reply<xcb_get_property_reply_t> netName(xcb_get_property_reply(c, netNames[i], nullptr));
            Reply<xcb_get_property_reply_t> name(xcb_get_property_reply(c, names[i], nullptr));
            Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, trees[i], nullptr));
            found = found || PropertyEquals(netName.get(), forms, atoms) || PropertyEquals(name.get(), forms, atoms);
            if (tree && !found) {
                const xcb_window_t* children = xcb_query_tree_children(tree.get());
                next.insert(next.end(), children, children + xcb_query_tree_children_length(tree.get()));
            }
        }
        if (found) return true;
        level = std::move(next);
    }
    return false;
}

Atoms InternAtoms(xcb_connection_t* c) {
    Atoms atoms;
    atoms.netWmName = InternAtom(c, "_NET_WM_NAME");
    atoms.utf8String = InternAtom(c, "UTF8_STRING");
    atoms.compoundText = InternAtom(c, "COMPOUND_TEXT");
    return atoms;
}

}  // namespace

bool X11DisplayReachable() { return Connect() != nullptr; }

bool TopLevelWindowExists(const QString& title) {
    const Connection connection = Connect();
    if (!connection) return false;
    xcb_connection_t* c = connection.get();
    const Atoms atoms = InternAtoms(c);
    const TitleForms forms = FormsOf(title);
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem > 0; xcb_screen_next(&it)) {
        if (TreeHoldsTitle(c, it.data->root, forms, atoms)) return true;
    }
    return false;
}

// A window created anywhere is told by its parent's structure notifications,
// a new title by the window's property notifications.
struct WindowTitleWatch::Server {
    Connection connection;
    Atoms atoms;
    TitleForms forms;
    static constexpr uint32_t EventMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;

    bool NameEquals(xcb_window_t w, xcb_atom_t property) const {
        xcb_connection_t* c = connection.get();
        Reply<xcb_get_property_reply_t> name(xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, TitleLengthInWords(forms)), nullptr));
        return PropertyEquals(name.get(), forms, atoms);
    }

    // True when the event brings a window of the title.
    bool Brings(const xcb_generic_event_t* event) const {
        switch (event->response_type & 0x7F) {
        case XCB_CREATE_NOTIFY: {
            // Watched from now on, with whatever it got before this.
            const auto* created = reinterpret_cast<const xcb_create_notify_event_t*>(event);
            return TreeHoldsTitle(connection.get(), created->window, forms, atoms, EventMask);
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (changed->state != XCB_PROPERTY_NEW_VALUE) return false;
            if (changed->atom != atoms.netWmName && changed->atom != XCB_ATOM_WM_NAME) return false;
            return NameEquals(changed->window, changed->atom);
        }
        default:
            // Errors for windows gone before their request, and the rest of
            // the structure notifications: a reparented window keeps its
            // selection, a destroyed one takes nothing with it.
            return false;
        }
    }
};

WindowTitleWatch::WindowTitleWatch(const QString& title, QObject* parent) : QObject(parent) {
    Connection connection = Connect();
    if (!connection) return;
    server_ = std::make_unique<Server>();
    server_->connection = std::move(connection);
    server_->atoms = InternAtoms(server_->connection.get());
    server_->forms = FormsOf(title);
    xcb_connection_t* c = server_->connection.get();
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &WindowTitleWatch::ReadEvents);
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem > 0 && !found_;
         xcb_screen_next(&it)) {
        if (TreeHoldsTitle(c, it.data->root, server_->forms, server_->atoms, Server::EventMask)) Find();
    }
    // Events the walk's replies brought along are already read from the
    // socket: the notifier would not see them.
    if (!found_) QMetaObject::invokeMethod(this, &WindowTitleWatch::ReadEvents, Qt::QueuedConnection);
}

WindowTitleWatch::~WindowTitleWatch() = default;

void WindowTitleWatch::ReadEvents() {
    if (!server_ || found_) return;
    xcb_connection_t* c = server_->connection.get();
    // Every event waiting, also those read while a reply was awaited.
    while (!found_) {
        Reply<xcb_generic_event_t> event(xcb_poll_for_event(c));
        if (!event) break;
        if (server_->Brings(event.get())) Find();
    }
    if (xcb_connection_has_error(c) != 0) {
        // The server went away: nothing more will be told.
        delete notifier_;
        notifier_ = nullptr;
        server_.reset();
    }
}

void WindowTitleWatch::Find() {
    found_ = true;
    // Nothing more to listen for; the connection closes with the watch.
    if (notifier_) notifier_->setEnabled(false);
    QMetaObject::invokeMethod(this, &WindowTitleWatch::Appeared, Qt::QueuedConnection);
}
