#include "xharness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

bool isExecutable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// A scratch install prefix, removed whatever the test's outcome.
struct ScratchDir {
    ScratchDir()
    {
        char name[] = "/tmp/viewers-install-XXXXXX";
        if (mkdtemp(name))
            path = name;
    }
    ~ScratchDir()
    {
        if (!path.empty())
            std::system(("rm -rf \"" + path + "\"").c_str());
    }
    std::string path;
};

TEST(Install, PutsTheProgramsInBinAndTheReadmeInTheDocFolderAndTheyRun)
{
    E2E_REQUIRE_XVFB();
    const ScratchDir scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string& prefix = scratch.path;
    const std::string command = std::string("\"") + CMAKE_COMMAND + "\" --install \"" + BUILD_DIR +
                                "\" --prefix \"" + prefix + "\" > \"" + prefix + "/install.log\" 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    for (const char* program :
         {"conicview", "globeview", "luneview", "bandview", "ringview", "superquadric"})
        EXPECT_TRUE(isExecutable(prefix + "/bin/" + program)) << program << " not installed";
    struct stat st;
    EXPECT_EQ(stat((prefix + "/" + DOC_DIR + "/README.md").c_str(), &st), 0) << "README not installed";

    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.ok());
    e2e::App app(display, prefix + "/bin/conicview");
    const Window w = app.waitForWindow("Cylinder");
    ASSERT_NE(w, 0u) << app.errors();
    const e2e::Image img = e2e::waitForImage(display.x(), w, [](const e2e::Image& i) {
        return i.width > 0 && i.litPixels(0, 0, i.width, i.height) > 1000;
    });
    EXPECT_GT(img.litPixels(0, 0, img.width, img.height), 1000) << "the installed program drew nothing";
    e2e::typeKey(display.x(), w, 'q');
    EXPECT_EQ(app.waitExit(5), std::optional<int>(0));
}

} // namespace
