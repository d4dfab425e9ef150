// The Debian package of the build tree: cpack makes it, its control fields are
// filled in, dpkg-deb unpacks it into a scratch folder, every program in it has
// a manual page that groff reads without a warning, the README's pictures are
// there, and a program from it runs on Xvfb.
#include "installed_program.h"
#include "xharness.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Standard output and error of a shell command, and its exit status.
struct CommandResult {
    int status;
    std::string output;
};

CommandResult shell(const std::string& command)
{
    CommandResult r{-1, ""};
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.output.append(buf, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::vector<std::string> entries(const std::string& dir, const std::string& ending = "")
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != ".." && name.size() >= ending.size() &&
                name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
                names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

TEST(Package, UnpacksWithManPagesAndPicturesAndItsProgramsRun)
{
    E2E_REQUIRE_XVFB();
    const e2e::ScratchDir scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string& dir = scratch.path;
    const CommandResult made = shell("cd \"" + dir + "\" && \"" + CPACK_COMMAND + "\" -G DEB --config \"" + BUILD_DIR +
                         "/CPackConfig.cmake\"");
    ASSERT_EQ(made.status, 0) << made.output;
    const std::vector<std::string> debs = entries(dir, ".deb");
    ASSERT_EQ(debs.size(), 1u) << made.output;
    const std::string deb = dir + "/" + debs[0];

    const CommandResult fields = shell("dpkg-deb -f \"" + deb + "\" Package Version Architecture Maintainer Depends Description");
    ASSERT_EQ(fields.status, 0) << fields.output;
    for (const char* field : {"Package: primitive-viewers\n", "Version: ", "Architecture: ", "Maintainer: ",
                              "Description: "})
        EXPECT_NE(fields.output.find(field), std::string::npos) << field << "missing in\n" << fields.output;
    // Depends comes from the programs' shared libraries: GLUT, GLU, GL and the C library.
    for (const char* library : {"libglut", "libglu1", "libgl1", "libc6"})
        EXPECT_TRUE(std::regex_search(fields.output, std::regex("Depends: .*" + std::string(library))))
            << library << " is not among the Depends:\n" << fields.output;

    const std::string root = dir + "/root";
    const CommandResult unpacked = shell("dpkg-deb -x \"" + deb + "\" \"" + root + "\"");
    ASSERT_EQ(unpacked.status, 0) << unpacked.output;

    const std::vector<std::string> programs = entries(root + "/usr/bin");
    for (const char* program : {"conicview", "globeview", "luneview", "bandview", "ringview", "superquadric"})
        EXPECT_EQ(access((root + "/usr/bin/" + program).c_str(), X_OK), 0) << program << " is not in the package";
    for (const std::string& program : programs) {
        const std::string page = root + "/usr/share/man/man1/" + program + ".1.gz";
        ASSERT_TRUE(exists(page)) << program << " has no manual page";
        const CommandResult lint = shell("zcat \"" + page + "\" | groff -man -ww -z -Tutf8");
        EXPECT_EQ(lint.status, 0) << page;
        EXPECT_EQ(lint.output, "") << page;
    }

    // Every picture or page the installed README links to is installed beside it.
    const std::string doc = root + "/usr/" + DOC_DIR;
    std::ifstream readme(doc + "/README.md");
    ASSERT_TRUE(readme) << "no README in " << doc;
    std::stringstream text;
    text << readme.rdbuf();
    const std::string s = text.str();
    const std::regex link(R"(\]\((docs/[^)]+)\))");
    int links = 0;
    for (std::sregex_iterator m(s.begin(), s.end(), link), end; m != end; ++m, ++links)
        EXPECT_TRUE(exists(doc + "/" + (*m)[1].str())) << (*m)[1] << " is linked but not installed";
    EXPECT_GE(links, 6) << "the README links to its six pictures";

    e2e::expectDrawsAndQuits(root + "/usr/bin/globeview", "Sphere");
}

} // namespace
