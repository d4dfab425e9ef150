// The primgen program itself: help and lists on standard output with status 0,
// one exact line on standard error with status 2 for each kind of bad input,
// status 1 for failed writes that leave no partial file and keep an existing
// one whole, and OBJ on standard output for "-o -".
#include "shape_catalog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace prim;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs primgen in `cwd` with the arguments; a file size limit (bytes) > 0 makes
// writes past it fail, as on a full disk.
Outcome primgen(const std::vector<std::string>& args, const fs::path& cwd, long fileLimit = 0)
{
    const fs::path out = cwd / ".stdout", err = cwd / ".stderr";
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0)
            _exit(126);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(o, 1);
        dup2(e, 2);
        if (fileLimit > 0) {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit = {rlim_t(fileLimit), rlim_t(fileLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> argv = {const_cast<char*>(PRIMGEN_PATH)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(PRIMGEN_PATH, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Outcome r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = slurp(out);
    r.err = slurp(err);
    fs::remove(out);
    fs::remove(err);
    return r;
}

// The names in a folder, its own captures left out.
std::vector<std::string> listing(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct Scratch {
    fs::path dir;
    Scratch()
    {
        dir = fs::temp_directory_path() / ("primgen_cli_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() { fs::remove_all(dir); }
    static inline int counter = 0;
};

TEST(PrimgenCli, HelpListsAndVersionGoToStandardOutputWithStatusZero)
{
    Scratch s;
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"--version"}, {"list"}, {"scene", "--help"}}) {
        const Outcome r = primgen(args, s.dir);
        EXPECT_EQ(r.status, 0) << args[0];
        EXPECT_EQ(r.err, "") << args[0];
        EXPECT_FALSE(r.out.empty()) << args[0];
    }
    EXPECT_EQ(primgen({"--version"}, s.dir).out, "primgen " PRIMGEN_VERSION "\n");
    const std::string list = primgen({"list"}, s.dir).out;
    // Every shape's help names every option with its default and range.
    for (const ShapeInfo& shape : shapeCatalog()) {
        EXPECT_NE(list.find(std::string("  ") + shape.name + " "), std::string::npos) << shape.name;
        const Outcome r = primgen({shape.name, "--help"}, s.dir);
        EXPECT_EQ(r.status, 0) << shape.name;
        EXPECT_EQ(r.err, "");
        for (const Field& p : shape.fields)
            EXPECT_NE(r.out.find("--" + std::string(p.name) + " "), std::string::npos) << shape.name << " " << p.name;
        std::size_t defaults = 0;
        for (std::size_t at = r.out.find("default "); at != std::string::npos; at = r.out.find("default ", at + 1))
            defaults++;
        EXPECT_EQ(defaults, shape.fields.size()) << shape.name;
    }
    EXPECT_EQ(listing(s.dir), std::vector<std::string>{});
}

TEST(PrimgenCli, BadInputGetsOneLineNamingWhatIsWrongAndStatusTwo)
{
    const std::string formats = "the format follows the extension: .obj, .ply, .stl, .gltf or .glb";
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{}, "no shape given (primgen --help tells how to use it)"},
        {{"--frobnicate"}, "unknown option --frobnicate (primgen --help tells how to use it)"},
        {{"cube", "-o", "x.ply"}, "unknown shape 'cube' (primgen list lists them)"},
        {{"sphere", "--size", "1", "-o", "x.ply"}, "sphere has no option --size (see primgen sphere --help)"},
        {{"sphere", "-o", "x.foo"}, "-o x.foo: unknown extension '.foo'; " + formats},
        {{"sphere", "-o", "x"}, "-o x: no extension; " + formats},
        {{"sphere", "-o", "dir.d/.ply"}, "-o dir.d/.ply: the file needs a name before its extension"},
        {{"sphere", "--radius", "1"}, "no output file: give -o FILE (.obj, .ply, .stl, .gltf or .glb, or - for OBJ on standard output)"},
        {{"sphere", "-o", "x.ply", "--radius"}, "--radius needs a value"},
        {{"sphere", "--radius", "abc", "-o", "x.ply"}, "--radius must be a number, not 'abc'"},
        {{"sphere", "--radius", "1x", "-o", "x.ply"}, "--radius must be a number, not '1x'"},
        {{"sphere", "--radius=", "-o", "x.ply"}, "--radius has an empty value"},
        {{"sphere", "--radius", "nan", "-o", "x.ply"}, "--radius must be a finite number, not nan"},
        {{"sphere", "--radius", "-inf", "-o", "x.ply"}, "--radius must be a finite number, not -inf"},
        {{"sphere", "--radius", "1e999", "-o", "x.ply"}, "--radius must be 0.001 to 100, not 1e999"},
        {{"sphere", "--radius", "0", "-o", "x.ply"}, "--radius must be 0.001 to 100, not 0"},
        {{"sphere", "--density", "2.5", "-o", "x.ply"}, "--density must be a whole number, not '2.5'"},
        {{"sphere", "--density", "3", "-o", "x.ply"}, "--density must be a whole number from 4 to 4,999, not 3"},
        {{"sphere", "--density", "99999999999999999999", "-o", "x.ply"},
         "--density must be a whole number from 4 to 4,999, not 99999999999999999999"},
        {{"sphere", "--density", "5000", "-o", "x.ply"}, "--density must be a whole number from 4 to 4,999, not 5000"},
        {{"torus", "--wraps", "5000", "--segments", "5001", "-o", "x.ply"},
         "torus: these values make 50010002 vertices, more than the limit of 50000000 (lower --wraps or --segments)"},
        {{"superellipsoid", "--u-segments", "8000", "--v-segments", "8000", "-o", "x.ply"},
         "superellipsoid: these values make 256000000 vertices, more than the limit of 50000000 (lower --u-segments or --v-segments)"},
        {{"sphere", "--center", "1,2", "-o", "x.ply"}, "--center takes 3 numbers X,Y,Z, not '1,2'"},
        {{"sphere", "--center", "1,,2", "-o", "x.ply"}, "--center has an empty value"},
        {{"wedge", "--method", "hexagons", "-o", "x.ply"}, "--method must be one of quads, triangles, not 'hexagons'"},
        {{"sphere", "--radius", "1", "--radius=2", "-o", "x.ply"}, "--radius is given twice"},
        {{"sphere", "-o", "x.ply", "-o", "y.ply"}, "-o is given twice"},
        {{"sphere", "extra", "-o", "x.ply"}, "unexpected argument 'extra'"},
        {{"list", "now"}, "unexpected argument 'now' after list"},
        {{"scene", "-o", "x.obj"}, "unknown viewer '-o' (primgen scene --help lists them)"},
        {{"scene", "nosuchview", "-o", "x.obj"}, "unknown viewer 'nosuchview' (primgen scene --help lists them)"},
        {{"scene"}, "scene needs a viewer: one of conicview, globeview, luneview, bandview, ringview, superquadric"},
        {{"cone", "--top", "0,0,0", "--bottom", "0,0,0", "-o", "x.ply"}, "cone: these values make no faces; nothing written"},
    };
    Scratch s;
    for (const auto& c : cases) {
        std::string what;
        for (const std::string& a : c.args)
            what += a + " ";
        const Outcome r = primgen(c.args, s.dir);
        EXPECT_EQ(r.status, 2) << what;
        EXPECT_EQ(r.err, "primgen: " + c.line + "\n") << what;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_EQ(listing(s.dir), std::vector<std::string>{}) << what;
    }
}

TEST(PrimgenCli, WritesTheNamedFileAndForObjItsMaterialsBeside)
{
    Scratch s;
    // As the README has it, and with the options in their other spellings.
    Outcome r = primgen({"sphere", "--radius", "1", "--density", "20", "-o", "sphere.ply"}, s.dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(slurp(s.dir / "sphere.ply").rfind("ply\nformat binary_little_endian 1.0\n", 0), 0u);
    fs::create_directory(s.dir / "out");
    r = primgen({"scene", "luneview", "--output=out/Lune.OBJ"}, s.dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(listing(s.dir / "out"), (std::vector<std::string>{"Lune.OBJ", "Lune.mtl"}));
    const std::string obj = slurp(s.dir / "out/Lune.OBJ");
    EXPECT_NE(obj.find("\nmtllib Lune.mtl\n"), std::string::npos);
    EXPECT_NE(obj.find("\no luneview_1\nusemtl luneview_1\n"), std::string::npos);
    EXPECT_NE(slurp(s.dir / "out/Lune.mtl").find("newmtl luneview_1\nKd 0.2 0 0.9\nd 1\n"), std::string::npos);
    r = primgen({"wedge", "--center", "-1,2,-3.5", "--method=triangles", "-o", "w.glb"}, s.dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(s.dir / "w.glb").substr(0, 4), "glTF");
}

TEST(PrimgenCli, DashWritesObjToStandardOutputAndNoFile)
{
    Scratch s;
    const Outcome r = primgen({"torus", "--wraps", "4", "--segments", "5", "-o", "-"}, s.dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("# primgen\no torus\nv ", 0), 0u);
    EXPECT_EQ(r.out.find("mtllib"), std::string::npos);
    std::size_t v = 0, f = 0;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        v += line.rfind("v ", 0) == 0;
        f += line.rfind("f ", 0) == 0;
    }
    EXPECT_EQ(v, 2u * 4 * 5 + 2);
    EXPECT_EQ(f, 2u * 4 * 5);
    EXPECT_EQ(listing(s.dir), std::vector<std::string>{});
}

TEST(PrimgenCli, AFailedWriteSaysWhyWithStatusOneAndLeavesNoPartialFile)
{
    Scratch s;
    std::ofstream(s.dir / "plain") << "a file";
    fs::create_directory(s.dir / "folder.ply");
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {(s.dir / "no/such/folder/x.ply").string(), "No such file or directory"},
        {(s.dir / "plain/x.ply").string(), "Not a directory"},
        {(s.dir / "folder.ply").string(), "it is a folder"},
        // procfs takes no new files; permission bits would not stop root.
        {"/proc/primgen_test.ply", ""},
    };
    for (const auto& c : cases) {
        const Outcome r = primgen({"sphere", "--density", "8", "-o", c.path}, s.dir);
        EXPECT_EQ(r.status, 1) << c.path;
        EXPECT_EQ(r.err.rfind("primgen: cannot write " + c.path + ": " + c.reason, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_FALSE(fs::exists("/proc/primgen_test.ply"));
    EXPECT_EQ(listing(s.dir), (std::vector<std::string>{"folder.ply", "plain"}));
    EXPECT_TRUE(fs::is_empty(s.dir / "folder.ply"));
}

TEST(PrimgenCli, AnExistingFileIsReplacedOnlyWhole)
{
    Scratch s;
    const fs::path target = s.dir / "keep.ply", mtl = s.dir / "keep.mtl";
    std::ofstream(target) << "the old contents";
    chmod(target.c_str(), 0640);

    // Writes that fail part way (the file size limit stands in for a full
    // disk): the old file stays as it was and no temporary file is left.
    for (const char* ext : {".ply", ".stl", ".glb", ".gltf", ".obj"}) {
        const fs::path path = s.dir / (std::string("keep") + ext);
        if (!fs::exists(path))
            std::ofstream(path) << "the old contents";
        const Outcome r = primgen({"sphere", "--density", "300", "-o", path.string()}, s.dir, 64 * 1024);
        EXPECT_EQ(r.status, 1) << ext;
        EXPECT_EQ(r.err, "primgen: cannot write " + path.string() + ": File too large\n") << ext;
        EXPECT_EQ(slurp(path), "the old contents") << ext;
    }
    EXPECT_FALSE(fs::exists(mtl));
    EXPECT_EQ(listing(s.dir), (std::vector<std::string>{"keep.glb", "keep.gltf", "keep.obj", "keep.ply", "keep.stl"}));

    // A write that succeeds replaces it, keeping its mode.
    const Outcome r = primgen({"sphere", "--density", "8", "-o", target.string()}, s.dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(target).rfind("ply\n", 0), 0u);
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

} // namespace
