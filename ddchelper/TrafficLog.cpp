#include "TrafficLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Room kept for a batch: a steady program logs a few kilobytes a second,
// so a batch is written before it needs more.
constexpr size_t kBatchRoom = 16 * 1024;
constexpr size_t kBatchWriteAt = kBatchRoom - 1024;

constexpr char kHexDigits[] = "0123456789ABCDEF";
// A batch left waiting goes out this long after it could have: lines that
// keep coming write it first, and the flusher is not woken for it.
constexpr int64_t kFlusherSlackMs = 200;

// A few milliseconds' resolution is plenty for a second's pace, and the
// coarse clock costs no system call.
int64_t CoarseMonotonicMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// "YYYY-MM-DD hh:mm:ss.mmm" into `text`; its length.
size_t Timestamp(char (&text)[40]) {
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
    std::memcpy(text, secondText, secondLength);
    const long ms = now.tv_nsec / 1000000;
    text[secondLength] = '.';
    text[secondLength + 1] = char('0' + ms / 100);
    text[secondLength + 2] = char('0' + ms / 10 % 10);
    text[secondLength + 3] = char('0' + ms % 10);
    return secondLength + 4;
}

int OpenForAppend(const std::string& path, int extraFlags) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | extraFlags, 0644);
}

}  // namespace

TrafficLog::Line& TrafficLog::Line::Hex(std::span<const uint8_t> bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out_.push_back(' ');
        out_.push_back(kHexDigits[bytes[i] >> 4]);
        out_.push_back(kHexDigits[bytes[i] & 0x0F]);
    }
    return *this;
}

TrafficLog::Line& TrafficLog::Line::Hex32(uint32_t value) {
    char text[11] = {'0', 'x'};
    for (int i = 0; i < 8; ++i) text[2 + i] = kHexDigits[(value >> (28 - 4 * i)) & 0x0F];
    out_.append(text, 10);
    return *this;
}

TrafficLog::Line& TrafficLog::Line::Hex16(uint32_t value) {
    char text[16];
    const int n = std::snprintf(text, sizeof text, "0x%04X", value);
    out_.append(text, size_t(n));
    return *this;
}

TrafficLog::Line& TrafficLog::Line::Decimal(int64_t value) {
    char text[24];
    const int n = std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    out_.append(text, size_t(n));
    return *this;
}

TrafficLog::TrafficLog(size_t rotateAt, MonotonicClock clock)
    : rotateAt_(rotateAt), clock_(clock ? clock : &CoarseMonotonicMs) {}

TrafficLog::~TrafficLog() { Close(); }

void TrafficLog::Open(const std::string& path) {
    Close();
    std::lock_guard<std::mutex> hold(lock_);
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
    pending_.reserve(kBatchRoom);
    lastFlush_.reset();
    timer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    armed_ = false;
    stopFlusher_ = false;
    // Without a timer (or a thread) a batch waits for the next line or the end.
    if (timer_ >= 0) {
        try {
            flusher_ = std::thread(&TrafficLog::FlusherLoop, this);
        } catch (...) {
            ::close(timer_);
            timer_ = -1;
        }
    }
    open_ = true;
}

void TrafficLog::Close() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        CloseLocked();
    }
    StopFlusher();
}

void TrafficLog::StopFlusher() {
    if (!flusher_.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopFlusher_ = true;
        ArmTimer(0);
    }
    flusher_.join();
    std::lock_guard<std::mutex> hold(lock_);
    ::close(timer_);
    timer_ = -1;
}

void TrafficLog::ArmTimer(int64_t delayMs) {
    itimerspec when{};
    // A zero time would disarm it: the soonest is one nanosecond.
    when.it_value.tv_sec = time_t(delayMs / 1000);
    when.it_value.tv_nsec = long(delayMs % 1000) * 1000000 + (delayMs == 0 ? 1 : 0);
    if (timer_ >= 0 && ::timerfd_settime(timer_, 0, &when, nullptr) == 0) armed_ = true;
}

void TrafficLog::FlusherLoop() {
    for (;;) {
        uint64_t expirations = 0;
        const ssize_t n = ::read(timer_, &expirations, sizeof expirations);
        std::lock_guard<std::mutex> hold(lock_);
        if (stopFlusher_) return;
        if (n < 0 && errno != EINTR && errno != EAGAIN) return;
        armed_ = false;
        FlushLocked();
    }
}

void TrafficLog::Flush() {
    std::lock_guard<std::mutex> hold(lock_);
    FlushLocked();
}

void TrafficLog::CloseLocked() {
    FlushLocked();
    open_ = false;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
    pending_.clear();
}

size_t TrafficLog::BeginLine() {
    const size_t start = pending_.size();
    char stamp[40];
    pending_.append(stamp, Timestamp(stamp));
    pending_.push_back(' ');
    return start;
}

void TrafficLog::EndLine(size_t start, bool flushNow) {
    pending_.push_back('\n');
    const size_t length = pending_.size() - start;
    if (size_ > 0 && size_ + length > rotateAt_) {
        // The lines before this one end the current file; this one starts
        // the next.
        WritePending(start);
        Rotate();
        if (fd_ < 0) {
            pending_.clear();
            return;
        }
        flushNow = true;
    }
    size_ += length;
    const int64_t sinceFlush = lastFlush_ ? clock_() - *lastFlush_ : BatchInterval;
    if (flushNow || pending_.size() >= kBatchWriteAt || sinceFlush >= BatchInterval) {
        FlushLocked();
    } else if (!armed_) {
        ArmTimer(BatchInterval - sinceFlush + kFlusherSlackMs);
    }
}

void TrafficLog::FlushLocked() {
    WritePending(pending_.size());
    if (armed_ && !stopFlusher_) {
        // Nothing waits now: the timer must not write the next batch early.
        const itimerspec never{};
        ::timerfd_settime(timer_, 0, &never, nullptr);
        armed_ = false;
    }
}

// Writes the first `count` bytes of pending_ (whole lines) and drops them.
void TrafficLog::WritePending(size_t count) {
    if (count == 0) return;
    lastFlush_ = clock_();
    const char* p = pending_.data();
    size_t left = count;
    while (fd_ >= 0 && left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;  // a full disk loses log lines, nothing else
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    pending_.erase(0, count);
}

void TrafficLog::Rotate() {
    ::close(fd_);
    fd_ = -1;
    ::rename(path_.c_str(), (path_ + ".1").c_str());
    fd_ = OpenForAppend(path_, O_TRUNC);
    size_ = 0;
    if (fd_ < 0) open_ = false;
}
