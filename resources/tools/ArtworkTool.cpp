// Writes the program's pictures into a folder: LumenToneKeeper-<size>.png for
// each icon size and LTKGreeting.png, the splash picture.
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "ArtworkPainter.h"

// Takes the output folder as its one argument, creates it with any missing parents, and writes the
// seven icon sizes and then the splash picture. The QGuiApplication must exist before the
// painting, because drawing text needs Qt's fonts. The first failure ends the run with 1 and
// leaves the pictures already written; a wrong argument count gives 2.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ltk_artwork OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "ltk_artwork: cannot create %s\n", argv[1]);
        return 1;
    }
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString path = out.filePath(QStringLiteral("LumenToneKeeper-%1.png").arg(size));
        if (!PaintProgramIcon(size).save(path)) {
            std::fprintf(stderr, "ltk_artwork: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    const QString splash = out.filePath(QStringLiteral("LTKGreeting.png"));
    if (!PaintSplashPicture().save(splash)) {
        std::fprintf(stderr, "ltk_artwork: cannot write %s\n", qPrintable(splash));
        return 1;
    }
    return 0;
}
