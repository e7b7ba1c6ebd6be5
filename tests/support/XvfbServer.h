#pragma once

#include <QString>
#include <sys/types.h>

// A private X server for one test: Xvfb on the first free display number
// (it reports the number through -displayfd, so tests can run in parallel),
// stopped with the object, and also when the test process dies.
class XvfbServer {
public:
    // `screen` as Xvfb takes it (WIDTHxHEIGHTxDEPTH); throws
    // std::runtime_error when Xvfb does not come up.
    explicit XvfbServer(const char* screen = "640x480x24");
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer();

    QString Display() const { return display_; }  // ":N"

private:
    pid_t pid_ = -1;
    QString display_;
};
