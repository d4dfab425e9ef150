// The gallery's recipe, a screenshot with the processor clock held still, gives
// the same PNG file on every run, for each of the six programs.
#include "installed_program.h"
#include "xharness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class GalleryE2E : public ::testing::TestWithParam<const char*> {};

TEST_P(GalleryE2E, TwoScreenshotsAreTheSameFile)
{
    E2E_REQUIRE_XVFB();
    const std::string program = GetParam();
    const e2e::ScratchDir scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string& dir = scratch.path;
    std::string shots[2];
    for (int k = 0; k < 2; k++) {
        shots[k] = dir + "/" + program + std::to_string(k) + ".png";
        // The log takes both output streams and is overwritten by the second run, so a failure
        // prints it before the next run starts.
        const std::string command = std::string(SNAPSHOT_PATH) + " --still-clock " + shots[k] + " " +
                                    e2e::programPath(program) + " > " + dir + "/log 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command << "\n" << fileBytes(dir + "/log");
    }
    const std::string first = fileBytes(shots[0]);
    // Two missing files would compare equal below, so the size is checked first.
    EXPECT_GT(first.size(), 1000u) << "no picture";
    // Comparing inside EXPECT_TRUE keeps gtest from printing the binary contents of both files on
    // a mismatch.
    EXPECT_TRUE(first == fileBytes(shots[1])) << "the two screenshots of " << program << " differ";
    // libpng reads it back as the program's window, with something drawn.
    const e2e::Image img = e2e::readPng(shots[0]);
    // superquadric opens a 640 by 480 window, the other five 600 by 600.
    const bool wide = program == "superquadric";
    EXPECT_EQ(img.width, wide ? 640 : 600) << shots[0];
    EXPECT_EQ(img.height, wide ? 480 : 600) << shots[0];
    EXPECT_GT(img.litPixels(0, 0, img.width, img.height), 1000) << shots[0];
}

// The program name becomes the end of the test's name, where gtest accepts only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Programs, GalleryE2E,
                         ::testing::Values("conicview", "globeview", "luneview", "bandview", "ringview",
                                           "superquadric"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
