#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "DDCHelper.h"
#include "FakeDdcLibrary.h"
#include "FakeLinkClock.h"
#include "MonitorChannel.h"

// The monitor link started over the fake library and the fake clock. What the
// interface does inside a pumped pause is `onEvents`.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake = &FakeDdcLibrary::Install(&clock);
        SetLinkClock(&clock);
        onEvents() = nullptr;
        eventRuns() = 0;
        SetProcessMessagesHook(&RunEvents);
        StartMonitorLink();
    }
    void TearDown() override {
        StopMonitorLink();
        SetProcessMessagesHook(nullptr);
        SetLinkClock(nullptr);
        FakeDdcLibrary::Uninstall();
    }

    // Selects a display with `handle` as the program would have.
    void SelectDisplay(int32_t handle, int slot = 0) {
        MonitorTable.handles[slot] = handle;
        MonitorTable.count = slot + 1;
        MonitorTable.selected = slot;
    }
    uint32_t Elapsed(uint32_t since) const { return clock.tick - since; }

    static std::function<void()>& onEvents() {
        static std::function<void()> f;
        return f;
    }
    static int& eventRuns() {
        static int n = 0;
        return n;
    }
    static void RunEvents() {
        ++eventRuns();
        if (onEvents()) onEvents()();
    }

    FakeLinkClock clock;
    FakeDdcLibrary* fake = nullptr;
};
