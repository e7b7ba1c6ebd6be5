// Typesets one user guide: ltk_help_pdf GUIDE.md OUTPUT.pdf FONT-FAMILY TITLE
#include <QGuiApplication>
#include <cstdio>

#include "HelpPdfWriter.h"

// Hands its four arguments to WriteHelpPdf and exits with 0 when the returned error text is empty,
// 1 when it is not, and 2 on a wrong argument count.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: ltk_help_pdf GUIDE.md OUTPUT.pdf FONT-FAMILY TITLE\n");
        return 2;
    }
    // The paths are in the system's 8-bit encoding, the other two in UTF-8.
    const HelpPdfJob job{QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                         QString::fromUtf8(argv[3]), QString::fromUtf8(argv[4])};
    const QString error = WriteHelpPdf(job);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "ltk_help_pdf: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
