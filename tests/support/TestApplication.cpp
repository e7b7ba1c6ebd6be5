/*
 * Creates the one application object Qt allows in a process on the first call, and on later calls
 * only checks that it is capable enough.
 */
#include "TestApplication.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

void EnsureTestApplication(ApplicationKind kind) {
    // Qt keeps references to argc and argv for the application's whole life, so they must be
    // static.
    static int argc = 1;
    static char name[] = "ltk_test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication* existing = QCoreApplication::instance()) {
        // QApplication derives from QGuiApplication, which derives from QCoreApplication, so a
        // wider object also serves narrower requests.
        const bool enough = kind == ApplicationKind::Core ||
                            (kind == ApplicationKind::Gui && qobject_cast<QGuiApplication*>(existing)) ||
                            (kind == ApplicationKind::Widgets && qobject_cast<QApplication*>(existing));
        if (!enough) {
            std::fprintf(stderr, "the test's application object cannot do what this test asks\n");
            std::abort();
        }
        return;
    }
    switch (kind) {
    case ApplicationKind::Core:
        new QCoreApplication(argc, argv);
        break;
    case ApplicationKind::Gui:
        new QGuiApplication(argc, argv);
        break;
    case ApplicationKind::Widgets:
        new QApplication(argc, argv);
        break;
    }
}
