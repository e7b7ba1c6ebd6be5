#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <functional>

// A small HTTP/1.1 server on 127.0.0.1 (port chosen by the OS) that answers
// every request from a table of paths; an answer may also never come, or be
// a long stream.
class LocalHttpServer final : public QObject {
public:
    struct Answer {
        QByteArray raw;           // status line, headers and body as sent
        bool silent = false;      // read the request, never answer
        qint64 streamFiller = 0;  // after `raw`, this many more bytes of filler
    };
    struct Request {
        QByteArray path;
        QMap<QByteArray, QByteArray> headers;  // names lower-cased
    };

    LocalHttpServer();
    void Set(const QByteArray& path, Answer answer) { answers_[path] = std::move(answer); }
    QString BaseUrl() const;
    const QList<Request>& Requests() const { return requests_; }

    static QByteArray Ok(const QByteArray& body);
    static QByteArray Status(int code, const QByteArray& reason, const QByteArray& extraHeaders = {});

private:
    void Serve(QTcpSocket* socket);
    void Respond(QTcpSocket* socket, const QByteArray& path);

    QTcpServer server_;
    QMap<QByteArray, Answer> answers_;
    QList<Request> requests_;
};
