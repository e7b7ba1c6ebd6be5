/*
 * Checks the one-off title search and the title watch against an X server that the fixture holds
 * for each of its tests. The fixture puts that server's name in DISPLAY, and a separate xcb client
 * then creates, titles and destroys windows there. Requests are only queued by that client, so a
 * test calls Sync() before it searches or waits for the watch. The watch tests also run the Qt
 * event loop, while the last test works without a server and expects plain negative answers.
 */
#include "WindowSearch.h"

#include "TestFolder.h"
#include "XvfbServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QWindow>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>

namespace {

// A client of the test's X server that makes windows the way other
// programs do: titled through _NET_WM_NAME, WM_NAME or both, mapped or not,
// top level or inside a window manager's frame.
class XClient {
public:
    // With a null name xcb takes the server from DISPLAY, so a client must be made after SetUp()
    // has set it. xcb_connect() returns an object even on failure; only the error check tells, and
    // it has to come before the setup data and the atoms are read.
    XClient() : c_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(c_) != 0) throw std::runtime_error("cannot reach the test's X server");
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        netWmName_ = Atom("_NET_WM_NAME");
        utf8String_ = Atom("UTF8_STRING");
    }
    // The connection has one owner; a copy would disconnect it a second time.
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;
    // Closing the connection makes the server destroy the windows this client made, so they do not
    // stay for a later case.
    ~XClient() { xcb_disconnect(c_); }

    xcb_window_t Root() const { return root_; }
    xcb_atom_t Utf8() const { return utf8String_; }

    // The id is chosen on the client's side, so titles and children can be requested at once
    // without waiting for a reply; the server handles one client's requests in order.
    xcb_window_t Window(xcb_window_t parent, bool mapped) {
        const xcb_window_t w = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, parent, 0, 0, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        if (mapped) xcb_map_window(c_, w);
        return w;
    }
    void NetWmName(xcb_window_t w, const char* utf8) { Set(w, netWmName_, utf8String_, utf8); }
    void WmName(xcb_window_t w, xcb_atom_t type, const char* bytes) { Set(w, XCB_ATOM_WM_NAME, type, bytes); }
    void Destroy(xcb_window_t w) { xcb_destroy_window(c_, w); }

    // Waits until the server has handled every request sent so far.
    void Sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

private:
    // The 0 asks the server to create the atom if it is missing, as it may be on a fresh server.
    // The reply belongs to the caller, hence the free().
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r->atom;
        std::free(r);
        return a;
    }
    // Format 8 means the length counts bytes, without the closing zero: "Caf\xe9" is sent as 4.
    // Replace mode makes a second call a rename.
    void Set(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const char* bytes) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, property, type, 8, uint32_t(std::strlen(bytes)), bytes);
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    // Atom numbers are given out by the running server, so they are asked for on each connection.
    xcb_atom_t netWmName_ = 0;
    xcb_atom_t utf8String_ = 0;
};

class WindowSearchTest : public ::testing::Test {
protected:
    // Runs after the members are built, so the server's display name is already available, and
    // before the test body makes its first client.
    void SetUp() override {
        UseAsHome(home);
        qputenv("DISPLAY", server.Display().toLatin1());
    }
    TestFolder home;
    XvfbServer server;
};

TEST_F(WindowSearchTest, FindsEveryWindowWithExactlyTheTitle) {
    XClient x;
    const xcb_window_t own = x.Window(x.Root(), true);
    x.NetWmName(own, "Velk - Lumen Tone Keeper");
    x.WmName(own, XCB_ATOM_STRING, "Velk - Lumen Tone Keeper");
    x.WmName(x.Window(x.Root(), false), XCB_ATOM_STRING, "Hue Workshop");  // never mapped, old-style title only
    const xcb_window_t frame = x.Window(x.Root(), true);                   // a window manager's frame
    // The frame itself gets no title; only a search that goes below the root's direct children
    // finds this one.
    x.NetWmName(x.Window(frame, true), "\xe7\xb9\x81\xe9\xab\x94\xe4\xb8\xad\xe6\x96\x87 \xe8\xa8\xad\xe5\xae\x9a");
    x.WmName(x.Window(x.Root(), false), XCB_ATOM_STRING, "Caf\xe9");  // Latin-1
    // Same property as above, but typed UTF8_STRING: the type, not the property, says how the
    // bytes are to be read.
    x.WmName(x.Window(x.Root(), false), x.Utf8(), "\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1");
    x.Sync();

    // The misses differ by little: one letter short, a space or "!" too many, other case, a
    // changed last letter. The Latin-1 byte e9 stored above is looked up as UTF-8 c3 a9, the same
    // character.
    const struct {
        const char* title;
        bool found;
    } cases[] = {
        {"Velk - Lumen Tone Keeper", true},
        {"Velk - Lumen Tone Keepe", false},
        {"Velk - Lumen Tone Keeper ", false},
        {"Velk - Lumen Tone Keeper!", false},
        {"velk - lumen tone keeper", false},
        {"Hue Workshop", true},
        {"Hue Workshoq", false},
        {"\xe7\xb9\x81\xe9\xab\x94\xe4\xb8\xad\xe6\x96\x87 \xe8\xa8\xad\xe5\xae\x9a", true},
        {"\xe7\xb9\x81\xe9\xab\x94\xe4\xb8\xad\xe6\x96\x87", false},
        {"Caf\xc3\xa9", true},
        {"\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1", true},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(TopLevelWindowExists(QString::fromUtf8(c.title)), c.found);
    }
}

TEST_F(WindowSearchTest, ClosedWindowIsNoLongerFound) {
    XClient x;
    const xcb_window_t w = x.Window(x.Root(), true);
    x.NetWmName(w, "Hue Workshop");
    x.Sync();
    // Shows that the window could be found at all, so the later negative result comes from its
    // destruction.
    EXPECT_TRUE(TopLevelWindowExists("Hue Workshop"));
    x.Destroy(w);
    x.Sync();
    EXPECT_FALSE(TopLevelWindowExists("Hue Workshop"));
}

// The program's own main window is a Qt window that lives hidden in the
// notification area; once created it must be found while hidden.
TEST_F(WindowSearchTest, HiddenQtWindowIsFound) {
    // Qt keeps references to argc and argv and may remove options it has handled, so both are
    // writable locals that outlive the application. The explicit option selects the xcb platform
    // whatever the environment says.
    int argc = 3;
    char arg0[] = "test", arg1[] = "-platform", arg2[] = "xcb";
    char* argv[] = {arg0, arg1, arg2, nullptr};
    QGuiApplication app(argc, argv);
    auto window = std::make_unique<QWindow>();
    window->setTitle(QStringLiteral("Velk - Lumen Tone Keeper"));
    // Makes the native window without showing it; sync() then gets the request to the server
    // before the search.
    window->create();
    QGuiApplication::sync();
    EXPECT_TRUE(TopLevelWindowExists("Velk - Lumen Tone Keeper"));
    window->show();
    window->hide();
    QGuiApplication::sync();
    EXPECT_TRUE(TopLevelWindowExists("Velk - Lumen Tone Keeper"));
    // Destroys the native window while the application still exists.
    window.reset();
    QGuiApplication::sync();
    EXPECT_FALSE(TopLevelWindowExists("Velk - Lumen Tone Keeper"));
}

// The watch is told by the server; each case makes its change after the
// watch has walked the tree, from another client, as the sibling program
// would, and the watch must tell once and only for the exact title.
class WindowTitleWatchTest : public WindowSearchTest {
protected:
    // Events until `watch` told or `ms` passed; true when it told.
    bool AppearedWithin(WindowTitleWatch& watch, int ms) {
        bool told = false;
        QObject::connect(&watch, &WindowTitleWatch::Appeared, &watch, [&] { told = true; });
        // A positive answer returns early; a negative one costs the whole time.
        const QDeadlineTimer deadline(ms);
        while (!told && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        return told;
    }
    // Members are built in this order, so the arguments exist before the application that refers
    // to them. It is built before SetUp() sets DISPLAY, which a QCoreApplication does not need.
    int argc = 1;
    char arg0[5] = "test";
    char* argv[2] = {arg0, nullptr};
    QCoreApplication app{argc, argv};
};

TEST_F(WindowTitleWatchTest, TellsOfAWindowCreatedOrRenamedToTheTitleLater) {
    const struct {
        const char* what;
        // A plain function pointer suffices because the lambdas capture nothing; each ignores the
        // arguments it has no use for.
        void (*change)(XClient&, xcb_window_t existing, xcb_window_t frame);
        bool tells;
    } cases[] = {
        {"a new top-level window, never mapped",
         [](XClient& x, xcb_window_t, xcb_window_t) { x.NetWmName(x.Window(x.Root(), false), "Hue Workshop"); }, true},
        {"a new window inside a frame made before the watch",
         [](XClient& x, xcb_window_t, xcb_window_t frame) {
             x.WmName(x.Window(frame, true), XCB_ATOM_STRING, "Hue Workshop");
         },
         true},
        {"a new frame with the titled window inside",
         [](XClient& x, xcb_window_t, xcb_window_t) {
             // Frame, child and title go out in one burst, so the child may already exist when the
             // watch learns of the frame.
             x.NetWmName(x.Window(x.Window(x.Root(), true), true), "Hue Workshop");
         },
         true},
        {"a window renamed (_NET_WM_NAME)",
         [](XClient& x, xcb_window_t existing, xcb_window_t) { x.NetWmName(existing, "Hue Workshop"); }, true},
        {"a window renamed (WM_NAME)",
         [](XClient& x, xcb_window_t existing, xcb_window_t) { x.WmName(existing, XCB_ATOM_STRING, "Hue Workshop"); },
         true},
        {"another title",
         [](XClient& x, xcb_window_t existing, xcb_window_t) {
             x.NetWmName(existing, "Hue Workshop 2");
             x.NetWmName(x.Window(x.Root(), true), "hue workshop");
         },
         false},
        {"the title on a window destroyed at once",
         [](XClient& x, xcb_window_t, xcb_window_t) {
             // Sync() returns only after the destruction, so the window is gone before the test
             // handles events again.
             const xcb_window_t w = x.Window(x.Root(), false);
             x.NetWmName(w, "Hue Workshop");
             x.Destroy(w);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XClient x;
        const xcb_window_t existing = x.Window(x.Root(), true);
        x.NetWmName(existing, "Terminal");
        const xcb_window_t frame = x.Window(x.Root(), true);
        x.Sync();
        WindowTitleWatch watch(QStringLiteral("Hue Workshop"));
        ASSERT_TRUE(watch.Watching());
        // A quiet period first, so that a signal counted below can only stem from the change.
        EXPECT_FALSE(AppearedWithin(watch, 100)) << "told before the window came";
        c.change(x, existing, frame);
        x.Sync();
        // 5000 ms is just a ceiling for the cases that tell; the others wait the full 300 ms to
        // show silence.
        EXPECT_EQ(AppearedWithin(watch, c.tells ? 5000 : 300), c.tells);
        EXPECT_EQ(watch.Found(), c.tells);
    }
}

TEST_F(WindowTitleWatchTest, TellsOnceOfAWindowThereAtTheStart) {
    XClient x;
    x.WmName(x.Window(x.Window(x.Root(), true), false), XCB_ATOM_STRING, "Hue Workshop");
    x.Sync();
    WindowTitleWatch watch(QStringLiteral("Hue Workshop"));
    // The constructor alone must find the window. The signal is connected only afterwards and
    // still has to arrive, so it must not be spent during construction.
    EXPECT_TRUE(watch.Found());
    int told = 0;
    QObject::connect(&watch, &WindowTitleWatch::Appeared, [&] { ++told; });
    x.NetWmName(x.Window(x.Root(), false), "Hue Workshop");  // a second one is nothing new
    x.Sync();
    // Runs the full time instead of stopping at the first signal, so that a repeat would be
    // counted.
    const QDeadlineTimer deadline(300);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_EQ(told, 1);
}

TEST(WindowSearchWithoutDisplayTest, NoXServerMeansNoWindow) {
    // The null pointer stands for an unset variable; the cast gives the list a single element
    // type. DISPLAY stays changed after this test, and the fixture's SetUp() sets it anew for its
    // own tests.
    for (const char* display : {static_cast<const char*>(nullptr), ":", ":4093", "nonsense"}) {
        SCOPED_TRACE(display ? display : "unset");
        if (display)
            qputenv("DISPLAY", display);
        else
            qunsetenv("DISPLAY");
        EXPECT_FALSE(X11DisplayReachable());
        EXPECT_FALSE(TopLevelWindowExists("Velk - Lumen Tone Keeper"));
        EXPECT_FALSE(WindowTitleWatch(QStringLiteral("Hue Workshop")).Watching());
    }
}

}  // namespace
