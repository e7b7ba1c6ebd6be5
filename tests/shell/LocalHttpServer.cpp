/*
 * Answers HTTP requests on the loopback address from canned replies, driven by signals, so the
 * thread that owns the server must run an event loop. A new connection goes to `Serve`, which
 * gathers bytes up to the end of the headers and logs the request; `Respond` then looks its path
 * up and sends the stored bytes. The answer table and the request log are shared by the
 * connections and have no lock.
 */
#include "LocalHttpServer.h"

#include <QTcpSocket>

LocalHttpServer::LocalHttpServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    // One signal may stand for several waiting connections, so the queue is drained.
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) Serve(socket);
    });
}

QString LocalHttpServer::BaseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

QByteArray LocalHttpServer::Ok(const QByteArray& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray LocalHttpServer::Status(int code, const QByteArray& reason, const QByteArray& extraHeaders) {
    return "HTTP/1.1 " + QByteArray::number(code) + " " + reason + "\r\n" + extraHeaders +
           "Content-Length: 0\r\nConnection: close\r\n\r\n";
}

void LocalHttpServer::Serve(QTcpSocket* socket) {
    auto* buffer = new QByteArray;
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
        delete buffer;
        socket->deleteLater();
    });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        *buffer += socket->readAll();
        // The headers may come in pieces; until the blank line is there, the bytes stay in the
        // buffer.
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        // Drops whatever followed the headers too, such as a body in the same read.
        buffer->clear();
        Request request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        // "GET /a HTTP/1.1" gives "/a"; `value` gives an empty path when the line has no second
        // word.
        request.path = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
        }
        requests_.append(request);
        Respond(socket, request.path);
    });
}

void LocalHttpServer::Respond(QTcpSocket* socket, const QByteArray& path) {
    const auto found = answers_.constFind(path);
    if (found == answers_.constEnd()) {
        socket->write(Status(404, "Not Found"));
        socket->disconnectFromHost();
        return;
    }
    const LocalHttpServer::Answer& answer = *found;
    if (answer.silent) return;
    socket->write(answer.raw);
    if (answer.streamFiller <= 0) {
        socket->disconnectFromHost();
        return;
    }
    // Feed the filler as the client reads, so a client that stops reading
    // stops the stream too.
    auto* left = new qint64(answer.streamFiller);
    auto feed = [socket, left] {
        // Each `bytesWritten` calls this again; no more is queued while over 256 KiB wait unsent.
        if (*left <= 0 || socket->bytesToWrite() > 256 * 1024) return;
        // 100000 bytes of filler go as 65536, then 34464.
        const qint64 chunk = qMin<qint64>(*left, 64 * 1024);
        socket->write(QByteArray(chunk, 'x'));
        *left -= chunk;
        if (*left <= 0) socket->disconnectFromHost();
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, feed);
    QObject::connect(socket, &QObject::destroyed, [left] { delete left; });
    feed();
}
