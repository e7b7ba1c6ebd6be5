#pragma once

#include <QString>

// A user guide written in Markdown, typeset on A4 pages with page numbers.
struct HelpPdfJob {
    QString markdownPath;
    QString pdfPath;
    QString fontFamily;  // body font; headings use the same family
    QString title;       // the PDF's document title
};

// Empty on success, otherwise what went wrong.
QString WriteHelpPdf(const HelpPdfJob& job);
