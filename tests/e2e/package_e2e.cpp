// The Debian packages of the build tree: cpack makes the runtime and the -dev
// package (and the Python one where the module is built), their control fields and copyright files are filled in, each holds
// its own kind of file and between them everything the tree installs, dpkg-deb
// unpacks the runtime one into a scratch folder, every program in it has a
// manual page that groff reads without a warning, the README's pictures are
// there, and a program from it runs on Xvfb.
#include "installed_program.h"
#include "xharness.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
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

// The field's value in dpkg-deb -f output ("Depends: a, b" gives "a, b").
std::string field(const std::string& fields, const std::string& name)
{
    const std::size_t at = fields.find(name + ": ");
    if (at == std::string::npos)
        return "";
    const std::size_t from = at + name.size() + 2;
    return fields.substr(from, fields.find('\n', from) - from);
}

// The files (not folders) a package holds, as "usr/..." paths.
std::vector<std::string> contents(const std::string& deb)
{
    std::vector<std::string> files;
    std::istringstream lines(shell("dpkg-deb -c \"" + deb + "\"").output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t dot = line.find("./");
        if (dot != std::string::npos && line.back() != '/')
            files.push_back(line.substr(dot + 2, line.find(" -> ") == std::string::npos ? std::string::npos
                                                                                          : line.find(" -> ") - dot - 2));
    }
    return files;
}

bool startsWith(const std::string& s, const std::string& start) { return s.rfind(start, 0) == 0; }

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The words after "NAME:" on the line of a .pc file that starts with it.
std::vector<std::string> pcField(const std::string& pc, const std::string& name)
{
    std::vector<std::string> words;
    std::istringstream lines(pc);
    for (std::string line; std::getline(lines, line);)
        if (startsWith(line, name + ":")) {
            std::istringstream in(line.substr(name.size() + 1));
            for (std::string w; in >> w;)
                words.push_back(w);
        }
    return words;
}

// The Debian package that holds a file, without its architecture ("libgl-dev"), or "".
// The file is named as the compiler or pkg-config print it (its first line); its
// folder is resolved, as dpkg names it, but not a link the file itself may be.
std::string owner(const std::string& printed)
{
    const std::string file = printed.substr(0, printed.find('\n'));
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return "";
    char* folder = realpath(file.substr(0, slash).c_str(), nullptr);
    if (!folder)
        return "";
    const std::string path = folder + file.substr(slash);
    std::free(folder);
    const CommandResult r = shell("dpkg -S \"" + path + "\"");
    return r.status == 0 ? r.output.substr(0, r.output.find_first_of(":")) : "";
}

// What a program built against the -dev package needs is what its .pc requires
// and links and what its CMake config finds; the package that holds each of
// those here must be among the Depends (an alternative counts as one).
void expectDevDependsCoverWhatItsFilesNeed(const std::string& deb, const std::string& root, const std::string& lib)
{
    const CommandResult unpacked = shell("dpkg-deb -x \"" + deb + "\" \"" + root + "\"");
    ASSERT_EQ(unpacked.status, 0) << unpacked.output;
    const CommandResult fields = shell("dpkg-deb -f \"" + deb + "\" Package Depends");
    std::vector<std::string> depends;
    {
        std::string all = field(fields.output, "Depends");
        for (char& c : all)
            if (c == ',' || c == '|')
                c = ' ';
        std::istringstream in(all);
        for (std::string w; in >> w;)
            if (w[0] != '(')
                depends.push_back(w);
    }
    const auto expectDepends = [&](const std::string& what, const std::string& file) {
        const std::string package = owner(file);
        EXPECT_NE(package, "") << what << ": no Debian package here holds '" << file << "'";
        EXPECT_NE(std::find(depends.begin(), depends.end(), package), depends.end())
            << what << " needs " << package << ", which is not among the -dev package's Depends: " << fields.output;
    };
    const std::string pc = readFile(root + "/" + lib + "pkgconfig/primitive-geometry.pc");
    const std::vector<std::string> modules = pcField(pc, "Requires");
    EXPECT_FALSE(modules.empty()) << pc;
    for (const std::string& module : modules) {
        const CommandResult path = shell("pkg-config --path " + module);
        EXPECT_EQ(path.status, 0) << module << ": " << path.output;
        expectDepends("Requires: " + module, path.output);
    }
    int linked = 0;
    for (const std::string& flag : pcField(pc, "Libs"))
        if (startsWith(flag, "-l") && !startsWith(flag, "-lprimitive_")) {
            // The shared library the linker takes, or else the archive.
            std::string file;
            for (const char* ending : {".so", ".a"}) {
                const CommandResult found = shell("c++ -print-file-name=lib" + flag.substr(2) + ending);
                const std::string f = found.output.substr(0, found.output.find('\n'));
                if (file.empty() && f.find('/') != std::string::npos)
                    file = f;
            }
            expectDepends("Libs: " + flag, file);
            linked++;
        }
    EXPECT_GE(linked, 1) << pc;
    // A find_dependency's package, as the file it is found by: a config file, or
    // for CMake's own modules the pkg-config module of the same library.
    const std::vector<std::pair<std::string, std::string>> found = {
        {"OpenGL", "pc:gl"}, {"PNG", "pc:libpng"}, {"Threads", "lib:pthread"}, {"TinyGLTF", "cmake:TinyGLTF"},
        {"muparser", "cmake:muparser"}};
    const std::string config = readFile(root + "/" + lib + "cmake/PrimitiveGeometry/PrimitiveGeometryConfig.cmake");
    int dependencies = 0;
    for (std::size_t at = config.find("\nfind_dependency("); at != std::string::npos;
         at = config.find("\nfind_dependency(", at + 1), dependencies++) {
        const std::size_t from = at + 17;
        const std::string name = config.substr(from, config.find_first_of(" )", from) - from);
        const auto known = std::find_if(found.begin(), found.end(), [&](const auto& f) { return f.first == name; });
        ASSERT_NE(known, found.end()) << "find_dependency(" << name << "): say in this test which file it is found by";
        const std::string kind = known->second.substr(0, known->second.find(':'));
        const std::string what = known->second.substr(kind.size() + 1);
        std::string file;
        if (kind == "pc")
            file = shell("pkg-config --path " + what).output;
        else if (kind == "lib")
            file = shell("c++ -print-file-name=lib" + what + ".a").output;
        else
            file = shell("ls -d /usr/" + lib.substr(4) + "cmake/" + what + "/" + what + "Config.cmake").output;
        expectDepends("find_dependency(" + name + ")", file);
    }
    EXPECT_GE(dependencies, 1) << config;
}

TEST(Package, ARuntimeAndADevPackageWithCopyrightsManPagesAndPicturesAndItsProgramsRun)
{
    E2E_REQUIRE_XVFB();
    const e2e::ScratchDir scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string& dir = scratch.path;
    const CommandResult made = shell("cd \"" + dir + "\" && \"" + CPACK_COMMAND + "\" -G DEB --config \"" + BUILD_DIR +
                         "/CPackConfig.cmake\"");
    ASSERT_EQ(made.status, 0) << made.output;
    std::vector<std::string> debs = entries(dir, ".deb");
    std::sort(debs.begin(), debs.end());
#ifdef PYTHON_MODULE_DIR
    ASSERT_EQ(debs.size(), 3u) << made.output;
    const std::string python = dir + "/" + debs[2];   // python3-primitive-geometry_...
#else
    ASSERT_EQ(debs.size(), 2u) << made.output;
#endif
    const std::string dev = dir + "/" + debs[0];      // primitive-viewers-dev_...
    const std::string runtime = dir + "/" + debs[1];  // primitive-viewers_...

    struct Expected {
        std::string deb;
        std::string package;
        std::vector<std::string> depends;  // each a part of the Depends field
    };
    std::vector<Expected> expected = {
        Expected{runtime, "primitive-viewers", {"libglut", "libglu1", "libgl1", "libc6", "libpng16"}},
        Expected{dev, "primitive-viewers-dev", {"libgl-dev | libgl1-mesa-dev", "libtinygltf-dev"}}};
#ifdef PYTHON_MODULE_DIR
    expected.push_back({python, "python3-primitive-geometry", {"python3 (>= 3.", "python3-numpy", "libtinygltf"}});
#endif
    for (const Expected& e : expected) {
        const CommandResult fields =
            shell("dpkg-deb -f \"" + e.deb + "\" Package Version Architecture Maintainer Depends Description");
        ASSERT_EQ(fields.status, 0) << fields.output;
        EXPECT_EQ(field(fields.output, "Package"), e.package);
        for (const char* f : {"Version", "Architecture", "Maintainer", "Description"})
            EXPECT_NE(field(fields.output, f), "") << f << " missing in\n" << fields.output;
        for (const std::string& d : e.depends)
            EXPECT_NE(field(fields.output, "Depends").find(d), std::string::npos)
                << d << " is not among the Depends of " << e.package << ":\n" << fields.output;
        // Debian's copyright file, in the machine-readable format.
        const CommandResult copyright = shell("dpkg-deb --fsys-tarfile \"" + e.deb +
                                              "\" | tar -xO ./usr/share/doc/" + e.package + "/copyright");
        EXPECT_EQ(copyright.status, 0) << e.package << " has no /usr/share/doc/" << e.package << "/copyright";
        EXPECT_TRUE(startsWith(copyright.output, "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"))
            << copyright.output;
        // The tree's own files under the MIT licence (Debian's Expat), its text in the file.
        EXPECT_NE(copyright.output.find("\nFiles: *\nCopyright: 2026 The primitive_viewers developers\nLicense: Expat\n"),
                  std::string::npos) << copyright.output;
        EXPECT_NE(copyright.output.find("\nLicense: Expat\n Permission is hereby granted, free of charge,"),
                  std::string::npos) << copyright.output;
        EXPECT_EQ(copyright.output.find("rights reserved"), std::string::npos) << copyright.output;
    }

    // What goes where: the runtime package holds no headers, archives or
    // package files; the -dev package holds nothing but those and its copyright.
    const std::vector<std::string> run = contents(runtime), devFiles = contents(dev);
    for (const std::string& f : run)
        EXPECT_TRUE(startsWith(f, "usr/bin/") || startsWith(f, "usr/share/man/") || startsWith(f, "usr/share/doc/"))
            << f << " is in the runtime package";
    // The libraries in Debian's multiarch folder.
    const CommandResult multiarch = shell("dpkg-architecture -qDEB_HOST_MULTIARCH");
    ASSERT_EQ(multiarch.status, 0) << multiarch.output;
    const std::string lib = "usr/" LIB_DIR "/";
    EXPECT_EQ(lib, "usr/lib/" + multiarch.output.substr(0, multiarch.output.find('\n')) + "/");
    const auto developmentFile = [&lib](const std::string& f) {
        return startsWith(f, "usr/include/primitive_geometry/") || startsWith(f, lib + "cmake/PrimitiveGeometry/") ||
               (startsWith(f, lib) && f.size() > 2 && f.compare(f.size() - 2, 2, ".a") == 0) ||
               f == lib + "pkgconfig/primitive-geometry.pc" || f == "usr/share/doc/primitive-viewers-dev/copyright";
    };
    for (const std::string& f : devFiles)
        EXPECT_TRUE(developmentFile(f)) << f << " is in the -dev package";
    for (const std::string f : {"usr/include/primitive_geometry/primitives.h", "usr/include/primitive_geometry/mesh_builder.h"})
        EXPECT_NE(std::find(devFiles.begin(), devFiles.end(), f), devFiles.end()) << f << " is not in the -dev package";
    for (const std::string f : {"libprimitive_geometry.a", "libprimitive_superquadric.a", "libprimitive_meshio.a",
                                "cmake/PrimitiveGeometry/PrimitiveGeometryConfig.cmake", "pkgconfig/primitive-geometry.pc"})
        EXPECT_NE(std::find(devFiles.begin(), devFiles.end(), lib + f), devFiles.end()) << f << " is not in the -dev package";
    expectDevDependsCoverWhatItsFilesNeed(dev, dir + "/dev", lib);
    std::vector<std::string> pythonFiles;
#ifdef PYTHON_MODULE_DIR
    // The Python package holds the module and the Blender add-on.
    pythonFiles = contents(python);
    for (const std::string& f : pythonFiles)
        EXPECT_TRUE(startsWith(f, "usr/" PYTHON_MODULE_DIR) || startsWith(f, "usr/" BLENDER_ADDON_DIR) ||
                    f == "usr/share/doc/python3-primitive-geometry/copyright")
            << f << " is in the Python package";
    for (const char* f : {"usr/" PYTHON_MODULE_DIR "__init__.py", "usr/" PYTHON_MODULE_DIR "__init__.pyi",
                          "usr/" BLENDER_ADDON_DIR "__init__.py"})
        EXPECT_NE(std::find(pythonFiles.begin(), pythonFiles.end(), f), pythonFiles.end())
            << f << " is not in the Python package";
#endif
    // Everything the tree installs is in one of the packages (nothing lost to a component without a package).
    const std::string all = dir + "/all";
    const CommandResult installed =
        shell("DESTDIR=\"" + all + "\" \"" + CMAKE_COMMAND + "\" --install \"" + BUILD_DIR + "\" --prefix /usr >/dev/null && "
              "cd \"" + all + "\" && find . -type f -o -type l | sed 's|^\\./||' | sort");
    ASSERT_EQ(installed.status, 0) << installed.output;
    std::istringstream installedFiles(installed.output);
    int count = 0;
    for (std::string f; std::getline(installedFiles, f); count++)
        EXPECT_TRUE(std::find(run.begin(), run.end(), f) != run.end() ||
                    std::find(devFiles.begin(), devFiles.end(), f) != devFiles.end() ||
                    std::find(pythonFiles.begin(), pythonFiles.end(), f) != pythonFiles.end())
            << f << " is installed but in no package";
    EXPECT_EQ(std::size_t(count), run.size() + devFiles.size() + pythonFiles.size());

    const std::string root = dir + "/root";
    const CommandResult unpacked = shell("dpkg-deb -x \"" + runtime + "\" \"" + root + "\"");
    ASSERT_EQ(unpacked.status, 0) << unpacked.output;

    const std::vector<std::string> programs = entries(root + "/usr/bin");
    for (const char* program :
         {"conicview", "globeview", "luneview", "bandview", "ringview", "superquadric", "primgen", "primview"})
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
    std::ifstream licence(doc + "/LICENSE");
    std::stringstream licenceText;
    licenceText << licence.rdbuf();
    EXPECT_TRUE(startsWith(licenceText.str(), "MIT License\n")) << "no MIT LICENSE in " << doc;
    int links = 0;
    for (std::size_t at = s.find("](docs/"); at != std::string::npos; at = s.find("](docs/", at + 1), ++links) {
        const std::string target = s.substr(at + 2, s.find(')', at) - at - 2);
        EXPECT_TRUE(exists(doc + "/" + target)) << target << " is linked but not installed";
    }
    EXPECT_GE(links, 6) << "the README links to its six pictures";

    e2e::expectDrawsAndQuits(root + "/usr/bin/globeview", "Sphere");
}

} // namespace
