#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The library's log: one line per call, with local time to the millisecond.
// Bounded for programs that run for months: before a line would take the
// file past `rotateAt` bytes, the file becomes <path>.1 (replacing the older
// one) and a new file starts. A log that cannot be opened is skipped
// silently: logging never makes a call fail.
class TrafficLog {
public:
    static constexpr size_t DefaultRotateAt = 1024 * 1024;

    explicit TrafficLog(size_t rotateAt = DefaultRotateAt) : rotateAt_(rotateAt) {}
    ~TrafficLog();
    TrafficLog(const TrafficLog&) = delete;
    TrafficLog& operator=(const TrafficLog&) = delete;

    void Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    void Write(std::string_view text);

private:
    void Rotate();

    size_t rotateAt_;
    std::string path_;
    int fd_ = -1;
    size_t size_ = 0;
};
