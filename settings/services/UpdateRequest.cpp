/*
 * Makes an asynchronous network request look like one blocking call. Three signals drive the wait:
 * data arriving, the deadline, and the end of the reply, which quits the loop. The first two may
 * abort the reply and set a flag, and after the loop the flags are looked at before the reply's
 * own error.
 */
#include "UpdateRequest.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace {

constexpr char AcceptHeader[] = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
constexpr char UserAgentHeader[] = "Mozilla/3.0 (compatible; Indy Library)";

QNetworkRequest MakeRequest(const QUrl& url) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setRawHeader("Accept", AcceptHeader);
    request.setRawHeader("User-Agent", UserAgentHeader);
    return request;
}

// Without an HTTP answer the attribute is not set and this gives 0.
int StatusOf(const QNetworkReply& reply) { return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

}  // namespace

UpdateResponse FetchUpdateFile(const UpdateRequest& request) {
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    // Declared after the manager, so the reply is destroyed before it.
    std::unique_ptr<QNetworkReply> reply(manager.get(MakeRequest(request.url)));

    UpdateResponse response;
    bool timedOut = false;
    bool capped = false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);

    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        if (capped) return;
        // With 60 KiB held of 64, at most 4 KiB more is taken.
        const qint64 room = request.maxAnswerBytes - response.body.size();
        response.body += reply->read(room);
        if (response.body.size() >= request.maxAnswerBytes) {
            capped = true;
            // Taken here because the capped branch below returns before the usual status read.
            response.statusCode = StatusOf(*reply);
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);

    deadline.start(request.timeout);
    // A reply already finished would not signal again, and the loop would have nothing to quit it.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();

    if (timedOut) return {};
    // Must come before the error check, since the abort at the cap makes the reply report an
    // error.
    if (capped) {
        response.bodyRead = true;
        return response;
    }
    response.statusCode = StatusOf(*reply);
    if (reply->error() == QNetworkReply::NoError) {
        response.body += reply->readAll().left(request.maxAnswerBytes - response.body.size());
        response.bodyRead = true;
    } else {
        // A partial body is dropped, but the status stays for the caller.
        response.body.clear();
    }
    return response;
}
