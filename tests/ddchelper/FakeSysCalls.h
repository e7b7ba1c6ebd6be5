#pragma once

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "SysCalls.h"

// One /dev/i2c-N as the fake system sees it.
struct FakeNode {
    int openError = 0;                                // -errno from open
    std::map<uint8_t, int> slaveError;                // -errno from I2C_SLAVE per address
    int rdwrError = 0;                                // -errno from every I2C_RDWR
    std::map<uint8_t, std::vector<uint8_t>> replies;  // what a read at an address gives
    int readError = 0;
    int writeError = 0;
    std::optional<size_t> readLimit;                               // a short read: at most this many bytes
    std::optional<size_t> writeLimit;                              // a short write
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> writes;  // (address, bytes)
    int slaveCalls = 0;
    int forceCalls = 0;
    int rdwrCalls = 0;
    std::vector<uint16_t> readSizes;  // bytes asked by each I2C_RDWR read
    int nodeGone = 0;                 // once set: every call on an open node fails with -ENODEV
};

// The i2c-dev system calls over FakeNodes. Reads past a node's reply give
// 0xFF, as an idle bus does.
class FakeSysCalls final : public SysCalls {
public:
    std::map<std::string, FakeNode> nodes;
    int openFds = 0;

    int Open(const char* path, int) override {
        auto it = nodes.find(path);
        if (it == nodes.end()) return -ENOENT;
        if (it->second.openError) return it->second.openError;
        const int fd = nextFd_++;
        fds_[fd] = {path, -1};
        ++openFds;
        return fd;
    }
    int Close(int fd) override {
        if (!fds_.erase(fd)) return -EBADF;
        --openFds;
        return 0;
    }
    int SetSlaveAddress(int fd, uint8_t address) override {
        FakeNode& node = NodeOf(fd);
        ++node.slaveCalls;
        if (node.nodeGone) return -ENODEV;
        if (auto e = node.slaveError.find(address); e != node.slaveError.end() && e->second) return e->second;
        fds_[fd].second = address;
        return 0;
    }
    int ForceSlaveAddress(int fd, uint8_t address) override {
        FakeNode& node = NodeOf(fd);
        ++node.forceCalls;
        if (node.nodeGone) return -ENODEV;
        fds_[fd].second = address;
        return 0;
    }
    int Transfer(int fd, uint8_t address, bool read, uint8_t* data, uint16_t count) override {
        FakeNode& node = NodeOf(fd);
        ++node.rdwrCalls;
        if (node.nodeGone) return -ENODEV;
        if (node.rdwrError) return node.rdwrError;
        if (!read) {
            if (node.writeError) return node.writeError;
            node.writes.emplace_back(address, std::vector<uint8_t>(data, data + count));
            return 0;
        }
        node.readSizes.push_back(count);
        if (node.readError) return node.readError;
        const std::vector<uint8_t>& reply = node.replies[address];
        for (size_t i = 0; i < count; ++i) data[i] = i < reply.size() ? reply[i] : 0xFF;
        return 0;
    }
    ssize_t Write(int fd, const void* buffer, size_t count) override {
        FakeNode& node = NodeOf(fd);
        if (node.nodeGone) return -ENODEV;
        if (node.writeError) return node.writeError;
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        node.writes.emplace_back(static_cast<uint8_t>(fds_[fd].second), std::vector<uint8_t>(bytes, bytes + count));
        return static_cast<ssize_t>(node.writeLimit ? std::min(count, *node.writeLimit) : count);
    }
    ssize_t Read(int fd, void* buffer, size_t count) override {
        FakeNode& node = NodeOf(fd);
        if (node.nodeGone) return -ENODEV;
        if (node.readError) return node.readError;
        const size_t n = node.readLimit ? std::min(count, *node.readLimit) : count;
        const std::vector<uint8_t>& reply = node.replies[static_cast<uint8_t>(fds_[fd].second)];
        auto* out = static_cast<uint8_t*>(buffer);
        for (size_t i = 0; i < n; ++i) out[i] = i < reply.size() ? reply[i] : 0xFF;
        return static_cast<ssize_t>(n);
    }

private:
    FakeNode& NodeOf(int fd) { return nodes.at(fds_.at(fd).first); }

    int nextFd_ = 3;
    std::map<int, std::pair<std::string, int>> fds_;  // fd -> (path, slave address)
};
