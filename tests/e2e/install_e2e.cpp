/*
 * Installs the build tree into a scratch folder with cmake, checks that the programs and the
 * README arrived, then runs one installed program.
 */
#include "installed_program.h"
#include "xharness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

bool isExecutable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

TEST(Install, PutsTheProgramsInBinAndTheReadmeInTheDocFolderAndTheyRun)
{
    E2E_REQUIRE_XVFB();
    const e2e::ScratchDir scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string& prefix = scratch.path;
    // The log goes into the prefix itself, which already exists, and is removed with it.
    const std::string command = std::string("\"") + CMAKE_COMMAND + "\" --install \"" + BUILD_DIR +
                                "\" --prefix \"" + prefix + "\" > \"" + prefix + "/install.log\" 2>&1";
    // Without an install the checks below would only repeat the same failure, so the test stops
    // here.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    for (const char* program :
         {"conicview", "globeview", "luneview", "bandview", "ringview", "superquadric"})
        EXPECT_TRUE(isExecutable(prefix + "/bin/" + program)) << program << " not installed";
    struct stat st;
    EXPECT_EQ(stat((prefix + "/" + DOC_DIR + "/README.md").c_str(), &st), 0) << "README not installed";

    e2e::expectDrawsAndQuits(prefix + "/bin/conicview", "Cylinder");
}

} // namespace
