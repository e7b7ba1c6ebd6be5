#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

// The library's log: one line per call, with local time to the millisecond.
// Bounded for programs that run for months: before a line would take the
// file past `rotateAt` bytes, the file becomes <path>.1 (replacing the older
// one) and a new file starts. A log that cannot be opened is skipped
// silently: logging never makes a call fail. Any thread may write: each
// line goes out whole, in the order the lines were timed.
//
// Lines are kept in memory and written in batches: at most once a second,
// and at once for a line that asks for it (a failed transfer), before a
// rotation, at Close and at the end. A batch that no later line brings out
// is written by the log's own thread a little over a second after the one
// before; while lines keep coming that thread never wakes (its timer is
// moved, not waited out). A line is formatted only while the log is open,
// straight into the batch.
class TrafficLog {
public:
    static constexpr size_t DefaultRotateAt = 1024 * 1024;
    // Batches are written at most this often (milliseconds).
    static constexpr int64_t BatchInterval = 1000;
    // The monotonic clock the batches are paced by, in milliseconds.
    using MonotonicClock = int64_t (*)();

    // The text of one line under way, after its time.
    class Line {
    public:
        Line& Text(std::string_view text) {
            out_.append(text);
            return *this;
        }
        Line& Char(char c) {
            out_.push_back(c);
            return *this;
        }
        // Upper-case hex pairs with one blank between: "01 FE 0C".
        Line& Hex(std::span<const uint8_t> bytes);
        // "0x" and eight upper-case hex digits.
        Line& Hex32(uint32_t value);
        // "0x" and at least four upper-case hex digits.
        Line& Hex16(uint32_t value);
        Line& Decimal(int64_t value);

    private:
        friend class TrafficLog;
        explicit Line(std::string& out) : out_(out) {}
        std::string& out_;
    };

    explicit TrafficLog(size_t rotateAt = DefaultRotateAt, MonotonicClock clock = nullptr);
    ~TrafficLog();
    TrafficLog(const TrafficLog&) = delete;
    TrafficLog& operator=(const TrafficLog&) = delete;

    void Open(const std::string& path);
    // Writes what is kept, then closes.
    void Close();
    // Without a lock: a caller may skip its work for a closed log.
    bool IsOpen() const { return open_.load(std::memory_order_relaxed); }
    void Write(std::string_view text, bool flushNow = false) {
        WriteFormatted([text](Line& line) { line.Text(text); }, flushNow);
    }
    // `format(Line&)` writes the line's text; it runs only while the log is
    // open, under the log's lock.
    template <typename Format>
    void WriteFormatted(Format&& format, bool flushNow = false) {
        if (!IsOpen()) return;
        std::lock_guard<std::mutex> hold(lock_);
        if (fd_ < 0) return;
        const size_t start = BeginLine();
        Line line(pending_);
        format(line);
        EndLine(start, flushNow);
    }
    // Writes what is kept now.
    void Flush();

private:
    // Appends the time; returns where the line starts in pending_.
    size_t BeginLine();
    void EndLine(size_t start, bool flushNow);
    void FlushLocked();
    void WritePending(size_t count);
    void CloseLocked();
    void Rotate();
    // The timer that writes a batch left waiting (armed_ says whether set).
    void ArmTimer(int64_t delayMs);
    void StopFlusher();
    void FlusherLoop();

    std::atomic<bool> open_{false};
    mutable std::mutex lock_;  // guards the members below
    size_t rotateAt_;
    MonotonicClock clock_;
    std::string path_;
    int fd_ = -1;
    size_t size_ = 0;                   // of the file once what is kept is written
    std::string pending_;               // whole lines not yet written
    std::optional<int64_t> lastFlush_;  // when the file was last written, by clock_
    int timer_ = -1;                    // timerfd of the flusher thread
    bool armed_ = false;
    bool stopFlusher_ = false;
    std::thread flusher_;  // started and joined without the lock held
};
