#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <memory>

#include "DesktopSession.h"
#include "TestApplication.h"

// The fixture of the suites that start the tray program on a fresh desktop of
// their own with one simulated display.
class ProgramDesktopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication(ApplicationKind::Core); }

    void Begin(bool withTray, const QByteArray& simulation) {
        session = std::make_unique<DesktopSession>(withTray);
        ASSERT_TRUE(session->Ready()) << "no Xvfb (or trayer) for the test desktop";
        session->WriteFile(session->SimulationFile(), simulation);
    }

    std::unique_ptr<DesktopSession> session;
};
