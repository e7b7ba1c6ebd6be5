#pragma once

#include <QByteArray>
#include <QUrl>
#include <chrono>

// One bounded HTTP GET of the update file.
struct UpdateRequest {
    QUrl url;
    std::chrono::milliseconds timeout{15000};  // the whole exchange, redirects included
    qint64 maxAnswerBytes = 64 * 1024;         // the rest of a longer answer is not read
};

struct UpdateResponse {
    // Status of the last answer; 0 when there was none (no connection,
    // refused, timed out, too many redirects).
    int statusCode = 0;
    // True when a body was read without a transfer error: the whole body, or
    // its first maxAnswerBytes.
    bool bodyRead = false;
    QByteArray body;
};

// Sends the request with the two request headers of the update check,
// following redirects (never from https to http) and using no proxy, and
// waits for the answer in a local event loop that takes no user input.
UpdateResponse FetchUpdateFile(const UpdateRequest& request);
