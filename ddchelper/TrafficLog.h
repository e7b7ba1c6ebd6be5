#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

// The library's log: one line per call, with local time to the millisecond.
// Bounded for programs that run for months: before a line would take the
// file past `rotateAt` bytes, the file becomes <path>.1 (replacing the older
// one) and a new file starts. A log that cannot be opened is skipped
// silently: logging never makes a call fail. Any thread may write: each
// line goes out whole, in the order the lines were timed.
class TrafficLog {
public:
    static constexpr size_t DefaultRotateAt = 1024 * 1024;

    explicit TrafficLog(size_t rotateAt = DefaultRotateAt) : rotateAt_(rotateAt) {}
    ~TrafficLog();
    TrafficLog(const TrafficLog&) = delete;
    TrafficLog& operator=(const TrafficLog&) = delete;

    void Open(const std::string& path);
    void Close();
    bool IsOpen() const;
    void Write(std::string_view text);

private:
    void CloseLocked();
    void Rotate();

    mutable std::mutex lock_;  // guards the members below
    size_t rotateAt_;
    std::string path_;
    int fd_ = -1;
    size_t size_ = 0;
};
