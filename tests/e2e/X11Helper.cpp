// A small X11 companion for the end-to-end tests and the demo:
//   ltk_x11_helper window TITLE     keeps a top-level window titled TITLE open
//                                   until it is killed (prints "ready")
//   ltk_x11_helper grab FILE.png [X Y W H]
//                                   saves a picture of the screen, or of
//                                   that rectangle of it
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "window") == 0) {
        QLabel window(QString::fromUtf8(argv[2]));
        window.setWindowTitle(QString::fromUtf8(argv[2]));
        window.resize(320, 120);
        window.show();
        (void)window.winId();
        QApplication::processEvents();
        std::printf("ready\n");
        std::fflush(stdout);
        return QApplication::exec();
    }
    if ((argc == 3 || argc == 7) && std::strcmp(argv[1], "grab") == 0) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return 1;
        int box[4] = {0, 0, -1, -1};
        for (int i = 0; argc == 7 && i < 4; ++i) box[i] = std::atoi(argv[3 + i]);
        const QPixmap picture = screen->grabWindow(0, box[0], box[1], box[2], box[3]);
        return picture.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: ltk_x11_helper window TITLE | grab FILE.png [X Y W H]\n");
    return 2;
}
