/*
 * Probes the id with signal 0, which delivers nothing; ESRCH means no such process exists, while
 * EPERM would mean one does.
 */
#include "EndedProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

TEST(EndedProcess, NamesAProcessThatNoLongerExists) {
    const pid_t ended = EndedProcess();
    ASSERT_GT(ended, 0);
    EXPECT_NE(ended, ::getpid());
    errno = 0;
    EXPECT_EQ(::kill(ended, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

}  // namespace
