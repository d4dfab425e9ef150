// Programs started with standard streams closed: the X connection must not take
// descriptor 0, 1 or 2, or the superquadric report would be written into it and
// the program would hang. Each closed descriptor must be open on /dev/null once
// the window shows, and "P" then "q" must end the program with status 0.
#include "xharness.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct ClosedStreams {
    const char* name;
    const char* program;
    const char* title;
    std::vector<int> closed;
};

std::ostream& operator<<(std::ostream& os, const ClosedStreams& c) { return os << c.name; }

std::string linkTarget(const std::string& path)
{
    char buf[256];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
    return n < 0 ? "(none)" : std::string(buf, static_cast<size_t>(n));
}

class ClosedStreamsE2E : public ::testing::TestWithParam<ClosedStreams> {};

TEST_P(ClosedStreamsE2E, TheyAreOpenOnDevNullAndPrintingAndQuittingWork)
{
    E2E_REQUIRE_XVFB();
    const ClosedStreams c = GetParam();
    std::string redirections;
    for (int fd : c.closed)
        redirections += " " + std::to_string(fd) + ">&-";
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    // The shell names its process, which becomes the program's, before it closes anything.
    e2e::App app(display, "/bin/sh",
                 {"-c", "echo $$ >&2; exec \"$0\"" + redirections, e2e::programPath(c.program)});
    const Window w = app.waitForWindow(c.title);
    ASSERT_NE(w, 0u) << app.errors();
    const std::string pid = app.errors().substr(0, app.errors().find('\n'));
    for (int fd : c.closed)
        EXPECT_EQ(linkTarget("/proc/" + pid + "/fd/" + std::to_string(fd)), "/dev/null") << "descriptor " << fd;

    e2e::typeKey(display.x(), w, 'P');
    e2e::typeKey(display.x(), w, 'q');
    EXPECT_EQ(app.waitExit(10), std::optional<int>(0)) << c.program << " with" << redirections;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ClosedStreamsE2E,
    ::testing::Values(ClosedStreams{"SuperquadricOutputClosed", "superquadric", "Toroids Ellispsoids", {1}},
                      ClosedStreams{"SuperquadricAllClosed", "superquadric", "Toroids Ellispsoids", {0, 1, 2}},
                      ClosedStreams{"ConicviewAllClosed", "conicview", "Cylinder", {0, 1, 2}}),
    [](const ::testing::TestParamInfo<ClosedStreams>& info) { return std::string(info.param.name); });

} // namespace
