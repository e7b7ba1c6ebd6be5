#include "TrafficLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

std::string Timestamp() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The date and time of day change once a second; every line of the same
    // second (a transfer logs two) reuses them.
    thread_local time_t secondShown = -1;
    thread_local char secondText[32];
    thread_local size_t secondLength = 0;
    if (now.tv_sec != secondShown) {
        tm local{};
        ::localtime_r(&now.tv_sec, &local);
        secondLength = std::strftime(secondText, sizeof secondText, "%Y-%m-%d %H:%M:%S", &local);
        secondShown = now.tv_sec;
    }
    char text[40];
    std::memcpy(text, secondText, secondLength);
    std::snprintf(text + secondLength, sizeof text - secondLength, ".%03ld", now.tv_nsec / 1000000);
    return text;
}

int OpenForAppend(const std::string& path, int extraFlags) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | extraFlags, 0644);
}

}  // namespace

TrafficLog::~TrafficLog() { CloseLocked(); }

void TrafficLog::Open(const std::string& path) {
    std::lock_guard<std::mutex> hold(lock_);
    CloseLocked();
    const int fd = OpenForAppend(path, 0);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    path_ = path;
    fd_ = fd;
    size_ = static_cast<size_t>(st.st_size);
}

void TrafficLog::Close() {
    std::lock_guard<std::mutex> hold(lock_);
    CloseLocked();
}

bool TrafficLog::IsOpen() const {
    std::lock_guard<std::mutex> hold(lock_);
    return fd_ >= 0;
}

void TrafficLog::CloseLocked() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

void TrafficLog::Rotate() {
    ::close(fd_);
    fd_ = -1;
    ::rename(path_.c_str(), (path_ + ".1").c_str());
    fd_ = OpenForAppend(path_, O_TRUNC);
    size_ = 0;
}

void TrafficLog::Write(std::string_view text) {
    std::lock_guard<std::mutex> hold(lock_);
    if (fd_ < 0) return;
    const std::string line = Timestamp() + " " + std::string(text) + "\n";
    if (size_ > 0 && size_ + line.size() > rotateAt_) {
        Rotate();
        if (fd_ < 0) return;
    }
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // a full disk loses log lines, nothing else
        }
        p += n;
        left -= static_cast<size_t>(n);
        size_ += static_cast<size_t>(n);
    }
}
