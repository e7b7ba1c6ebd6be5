/*
 * Qt-side wrapper over the ltk file functions. Paths go in through QFile::encodeName as the bytes
 * the file system uses, and statuses, contents and error texts come back as Qt values. Replacing
 * and the check before it pass the same system calls and the same UsersOwn rule, so both judge a
 * path alike. Nothing is kept between calls.
 */
#include "AtomicFile.h"

#include <QFile>

#include "SafeFile.h"

FileReadResult ReadSmallFile(const QString& path, qint64 maxBytes) {
    FileReadResult result;
    // A negative bound would become a huge size_t in the cast below and so lift the limit; 0 keeps
    // it the tightest one.
    if (maxBytes < 0) maxBytes = 0;
    ltk::FileReadResult file = ltk::ReadBoundedFile(QFile::encodeName(path).toStdString(), size_t(maxBytes));
    switch (file.status) {
    case ltk::FileReadStatus::Ok:
        result.status = FileReadStatus::Ok;
        // A deep copy, since `file` dies on return; the explicit size keeps zero bytes inside the
        // contents.
        result.bytes = QByteArray(file.bytes.data(), qsizetype(file.bytes.size()));
        break;
    case ltk::FileReadStatus::Missing:
        result.status = FileReadStatus::Missing;
        break;
    case ltk::FileReadStatus::TooLarge:
        result.status = FileReadStatus::TooLarge;
        break;
    case ltk::FileReadStatus::NotAFile:
    case ltk::FileReadStatus::Unreadable:
        result.status = FileReadStatus::Unreadable;
        break;
    }
    return result;
}

bool ReplaceFileAtomically(const QString& path, const QByteArray& bytes, mode_t newFileMode, QString* error) {
    std::string why;
    const bool replaced = ltk::ReplaceFile(QFile::encodeName(path).toStdString(),
                                           std::string_view(bytes.constData(), size_t(bytes.size())), newFileMode, &why,
                                           ltk::SystemFileCalls(), ltk::Durability::Flushed, ltk::Places::UsersOwn);
    // `error` is written on failure only, so a caller's old text stays after a success.
    if (!replaced && error) *error = QString::fromLocal8Bit(why.data(), qsizetype(why.size()));
    return replaced;
}

bool CanReplaceFileAtomically(const QString& path, QString* error) {
    std::string why;
    const bool can =
        ltk::CanReplaceFile(QFile::encodeName(path).toStdString(), &why, ltk::SystemFileCalls(), ltk::Places::UsersOwn);
    if (!can && error) *error = QString::fromLocal8Bit(why.data(), qsizetype(why.size()));
    return can;
}

void RemoveStaleTemporaryFiles(const QString& path) {
    ltk::RemoveStaleTemporaries(QFile::encodeName(path).toStdString());
}
