/*
 * Turns a Markdown guide into a PDF by way of one QTextDocument. WriteHelpPdf parses the text, has
 * ApplyGuideLook style it and LoadPictures fetch and size its images, and then prints the result.
 * Both helpers walk the blocks that setMarkdown creates, so they must run after it and before
 * print. Errors travel back as text, and the PDF writer is made only once every picture has
 * loaded.
 */
#include "HelpPdfWriter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QFileInfo>
#include <QFont>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include "BrandColour.h"

namespace {

const QColor HeadingColour(ltk::BrandPurple.red, ltk::BrandPurple.green, ltk::BrandPurple.blue);
const QColor RuleColour(170, 160, 185);
const QColor HeaderCellColour(230, 224, 238);

// Markdown gives structure only: headings in the program's purple, tables
// with thin single rules, a tinted header row and some room in each cell.
void ApplyGuideLook(QTextDocument& document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        // Level 0 is any block that is not a heading.
        if (level == 0) continue;
        QTextCursor cursor(block);
        // This format holds the margins alone and is merged, so the block keeps its heading level
        // and other properties.
        QTextBlockFormat spacing;
        spacing.setTopMargin(level == 1 ? 0 : 10);
        spacing.setBottomMargin(4);
        cursor.mergeBlockFormat(spacing);
        cursor.select(QTextCursor::BlockUnderCursor);
        QTextCharFormat colour;
        colour.setForeground(level <= 2 ? HeadingColour : QColor(0x4A, 0x4A, 0x4A));
        cursor.mergeCharFormat(colour);
    }
    QList<QTextTable*> tables;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextTable* table = QTextCursor(block).currentTable();
        // A table turns up once for each block in its cells; this test lists it a single time.
        if (table && !tables.contains(table)) tables.append(table);
    }
    for (QTextTable* table : tables) {
        QTextTableFormat format = table->format();
        format.setBorderCollapse(true);
        format.setBorder(0.6);
        format.setBorderBrush(RuleColour);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setCellSpacing(0);
        format.setCellPadding(4);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        format.setTopMargin(4);
        format.setBottomMargin(6);
        table->setFormat(format);
        for (int column = 0; column < table->columns(); ++column) {
            // Markdown puts a table's header in its first row, so only row 0 is tinted.
            QTextTableCell cell = table->cellAt(0, column);
            // Starts from the cell's present format, so only the background changes.
            QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            cellFormat.setBackground(HeaderCellColour);
            cell.setFormat(cellFormat);
        }
    }
}

// Widest picture on the page, in the document's pixels (the text column is
// about 650 of them on A4 with these margins).
constexpr qreal MaxPictureWidth = 520;

// Loads every picture the guide names (relative to the guide's folder) into
// the document, so the typeset copy has them, and narrows wide ones to the
// column; a missing picture is an error.
QString LoadPictures(QTextDocument& document, const QDir& guideFolder) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat()) continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            const QImage picture(guideFolder.filePath(format.name()));
            if (picture.isNull()) return QStringLiteral("cannot read the picture %1").arg(format.name());
            document.addResource(QTextDocument::ImageResource, QUrl(format.name()), picture);
            // A picture up to 520 wide keeps its size; one of 1040 x 600 becomes 520 x 300. The
            // null test above also rules out a width of 0 in the division.
            const qreal width = qMin<qreal>(picture.width(), MaxPictureWidth);
            format.setWidth(width);
            format.setHeight(width * picture.height() / picture.width());
            QTextCursor cursor(&document);
            // Selects exactly this fragment, so the new size does not touch the text around the
            // picture.
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
    return {};
}

}  // namespace

QString WriteHelpPdf(const HelpPdfJob& job) {
    QFile source(job.markdownPath);
    if (!source.open(QIODevice::ReadOnly)) return QStringLiteral("cannot read %1").arg(job.markdownPath);
    const QString markdown = QString::fromUtf8(source.readAll());

    QTextDocument document;
    // The closing slash marks the path as a folder; without it, relative names would resolve
    // against the folder's parent.
    document.setBaseUrl(QUrl::fromLocalFile(QFileInfo(job.markdownPath).absolutePath() + QLatin1Char('/')));
    QFont body(job.fontFamily);
    body.setPointSizeF(10.5);
    document.setDefaultFont(body);
    document.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    // Ends before the writer exists, so an empty guide leaves no PDF behind.
    if (document.isEmpty()) return QStringLiteral("%1 holds no text").arg(job.markdownPath);
    ApplyGuideLook(document);
    if (const QString error = LoadPictures(document, QFileInfo(job.markdownPath).absoluteDir()); !error.isEmpty())
        return error;

    QPdfWriter writer(job.pdfPath);
    writer.setResolution(300);
    writer.setTitle(job.title);
    writer.setCreator(QStringLiteral("Lumen Tone Keeper"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                                     QPageLayout::Millimeter));
    // The document has no page size of its own, so print breaks a copy into pages that fit the
    // writer and puts the page number at the foot of each.
    document.print(&writer);
    // print returns no result, so the output file itself is checked.
    if (!QFileInfo(job.pdfPath).exists() || QFileInfo(job.pdfPath).size() == 0)
        return QStringLiteral("cannot write %1").arg(job.pdfPath);
    return {};
}
