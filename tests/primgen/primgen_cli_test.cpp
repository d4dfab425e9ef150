// The primgen program itself: help and lists on standard output with status 0,
// one exact line on standard error with status 2 for each kind of bad input,
// status 1 for failed writes that leave no partial file and keep an existing
// one whole, and OBJ on standard output for "-o -".
#include "mesh_writers.h"
#include "scene_catalog.h"
#include "safe_file.h"
#include "shape_catalog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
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

struct Child {
    pid_t pid = -1;
    fs::path out, err;
};

// Starts primgen in `cwd` with the arguments, the signals that end it at their
// defaults; a file size limit (bytes) > 0 makes writes past it fail, as on a
// full disk, and an address space limit > 0 starves it of memory. `as`
// runs it as the user nobody, and for OneProcess allowed one process: the
// system starts no thread.
enum class As { Caller, Nobody, NobodyOneProcess };
Child start(const std::vector<std::string>& args, const fs::path& cwd, long fileLimit = 0, long memoryLimit = 0,
            As as = As::Caller)
{
    static int runs = 0;
    const std::string tag = std::to_string(getpid()) + "_" + std::to_string(runs++);
    Child c{-1, fs::temp_directory_path() / ("primgen_cli_out_" + tag), fs::temp_directory_path() / ("primgen_cli_err_" + tag)};
    c.pid = fork();
    if (c.pid == 0) {
        if (chdir(cwd.c_str()) != 0)
            _exit(126);
        const int o = open(c.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(c.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(o, 1);
        dup2(e, 2);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE, SIGXFSZ})
            signal(sig, SIG_DFL);
        const rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        if (fileLimit > 0) {
            const rlimit limit = {rlim_t(fileLimit), rlim_t(fileLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (memoryLimit > 0) {
            const rlimit limit = {rlim_t(memoryLimit), rlim_t(memoryLimit)};
            setrlimit(RLIMIT_AS, &limit);
        }
        const rlimit one = {1, 1};
        if (as != As::Caller && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(125);
        if (as == As::NobodyOneProcess && setrlimit(RLIMIT_NPROC, &one) != 0)
            _exit(125);
#if defined(__SANITIZE_ADDRESS__)
        // LeakSanitizer's check at exit needs a thread of its own.
        if (as == As::NobodyOneProcess) {
            const char* given = std::getenv("ASAN_OPTIONS");
            setenv("ASAN_OPTIONS", ((given ? std::string(given) + ":" : "") + "detect_leaks=0").c_str(), 1);
        }
#endif
        std::vector<char*> argv = {const_cast<char*>(PRIMGEN_PATH)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(PRIMGEN_PATH, argv.data());
        _exit(127);
    }
    return c;
}

Outcome finish(const Child& c)
{
    int status = 0;
    waitpid(c.pid, &status, 0);
    Outcome r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = slurp(c.out);
    r.err = slurp(c.err);
    fs::remove(c.out);
    fs::remove(c.err);
    return r;
}

// Runs primgen to its end.
Outcome primgen(const std::vector<std::string>& args, const fs::path& cwd, long fileLimit = 0, long memoryLimit = 0)
{
    return finish(start(args, cwd, fileLimit, memoryLimit));
}

// Waits until the child has `count` files open in `dir` (its temporary files:
// the write is under way); false if it ends first or takes a minute.
bool writing(const Child& c, const fs::path& dir, int count)
{
    const std::string prefix = dir.string() + "/";
    for (int tries = 0; tries < 60000; tries++) {
        int open = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(c.pid) + "/fd", ec)) {
            std::error_code linkError;
            open += fs::read_symlink(e.path(), linkError).string().rfind(prefix, 0) == 0;
        }
        if (open >= count)
            return true;
        siginfo_t ended{};
        if (waitid(P_PID, id_t(c.pid), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid != 0)
            return false;
        usleep(1000);
    }
    return false;
}

// The names in a folder.
std::vector<std::string> listing(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Whether the test runs as root; else it says it skipped (CI runs as root).
bool root(const char* why)
{
    if (geteuid() == 0)
        return true;
    std::printf("SKIPPED: %s\n", why);
    EXPECT_EQ(std::getenv("CI"), nullptr) << "CI runs as root";
    return false;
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
    const std::string formats = "the format follows the extension: .obj, .ply, .stl, .gltf, .glb or .3mf";
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{}, "no shape given (primgen --help tells how to use it)"},
        {{"--frobnicate"}, "unknown option --frobnicate (primgen --help tells how to use it)"},
        {{"hypercube", "-o", "x.ply"}, "unknown shape 'hypercube' (primgen list lists them)"},
        {{"sphere", "--size", "1", "-o", "x.ply"}, "sphere has no option --size (see primgen sphere --help)"},
        {{"sphere", "-o", "x.foo"}, "-o x.foo: unknown extension '.foo'; " + formats},
        {{"sphere", "-o", "x"}, "-o x: no extension; " + formats},
        {{"sphere", "-o", "dir.d/.ply"}, "-o dir.d/.ply: the file needs a name before its extension"},
        {{"sphere", "--radius", "1"}, "no output file: give -o FILE (.obj, .ply, .stl, .gltf, .glb or .3mf, or - for OBJ on standard output)"},
        {{"sphere", "-o", "x.ply", "--radius"}, "--radius needs a value"},
        {{"sphere", "--radius", "abc", "-o", "x.ply"}, "--radius must be a number, not 'abc'"},
        {{"sphere", "--radius", "1x", "-o", "x.ply"}, "--radius must be a number, not '1x'"},
        {{"sphere", "--radius=", "-o", "x.ply"}, "--radius has an empty value"},
        {{"sphere", "--radius", "nan", "-o", "x.ply"}, "--radius must be a finite number, not nan"},
        {{"sphere", "--radius", "-inf", "-o", "x.ply"}, "--radius must be a finite number, not -inf"},
        {{"sphere", "--radius", "1e999", "-o", "x.ply"}, "--radius must be 0.001 to 100, not 1e999"},
        {{"sphere", "--radius", "1e-400", "-o", "x.ply"}, "--radius must be 0.001 to 100, not 1e-400 (too close to 0 to hold)"},
        {{"band", "--twist", "+-1", "-o", "x.ply"}, "--twist must be a number, not '+-1'"},
        {{"sphere", "--density", "+-9", "-o", "x.ply"}, "--density must be a whole number, not '+-9'"},
        {{"superellipsoid", "--scale", "0", "-o", "x.ply"}, "--scale must be 0.001 to 100, not 0"},
        {{"superellipsoid", "--scale", "1,0,1", "-o", "x.ply"}, "--scale must be 0.001 to 100, not 0"},
        {{"sphere", "--help", "extra"}, "unexpected argument 'extra' after sphere --help"},
        {{"sphere", "--radius", "2", "--help", "-o", "x.ply"}, "unexpected argument '-o' after sphere --help"},
        {{"scene", "--help", "extra"}, "unexpected argument 'extra' after scene --help"},
        {{"scene", "luneview", "--help", "extra"}, "unexpected argument 'extra' after scene --help"},
        {{"torus", "--minor-radius", "-1e-400", "-o", "x.ply"},
         "--minor-radius must be 0 to 100, not -1e-400 (too close to 0 to hold; give 0 or a larger number)"},
        // The user's text is escaped, so that an error is one line.
        {{"sphere", "-o", "a\nb.ply"}, "-o a\\nb.ply: the file name has a control character"},
        {{"sphere", "-o", "tab\there.obj"}, "-o tab\\there.obj: the file name has a control character"},
        {{"cube\r\x01\xff\\é"}, "unknown shape 'cube\\r\\x01\\xff\\\\é' (primgen list lists them)"},
        {{"sphere", "--radius", "1\n2", "-o", "x.ply"}, "--radius must be a number, not '1\\n2'"},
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
        // Every shape that can make no faces, 0 and -0 being one place.
        {{"cone", "--top", "0,0,0", "--bottom", "0,0,0", "-o", "x.ply"}, "cone: these values make no faces; nothing written"},
        {{"torus", "--wraps", "3", "--segments", "3", "--minor-radius", "0", "--major-radius", "0", "-o", "z.ply"},
         "torus: these values make no faces; nothing written"},
        {{"band", "--minor-radius", "0", "--major-radius", "0", "-o", "z.ply"}, "band: these values make no faces; nothing written"},
        {{"wedge", "--theta", "2,2", "-o", "z.ply"}, "wedge: these values make no faces; nothing written"},
        {{"superellipsoid", "--u-range", "1,1", "-o", "z.ply"}, "superellipsoid: these values make no faces; nothing written"},
        {{"supertoroid", "--v-range", "1,1", "-o", "z.ply"}, "supertoroid: these values make no faces; nothing written"},
        // A formula surface: the expression's fault and where, or the first point that is no number.
        {{"parametric", "--x", "sin(u", "-o", "z.ply"}, "parametric: --x 'sin(u' at its end: Missing parenthesis"},
        {{"parametric", "--y", "2*w", "-o", "z.ply"}, "parametric: --y '2*w' at character 3: Unexpected token \"w\" found"},
        {{"parametric", "--z", "u v", "-o", "z.ply"}, "parametric: --z 'u v' at character 3: Unexpected variable \"v\" found"},
        {{"parametric", "--x", "sqrt(u - 1)", "-o", "z.ply"}, "parametric: --x is NaN at (u, v) = (0, 0)"},
        {{"parametric", "--y", "1 / (u - 2)", "--u-range", "0,4", "--u-segments", "4", "--u-join", "none", "-o", "z.ply"},
         "parametric: --y is infinite at (u, v) = (2, 0)"},
        {{"parametric", "--x", " ", "-o", "z.ply"}, "--x has an empty expression"},
        // One value of u and v: no assignment (it would change u for the others), no list.
        {{"parametric", "--y", "u = 0", "-o", "z.ply"}, "parametric: --y 'u = 0' at character 3: '=' would assign (compare with ==)"},
        {{"parametric", "--z", "min(u, v), 2", "-o", "z.ply"},
         "parametric: --z 'min(u, v), 2' at character 10: one value, not a list apart by commas"},
        // Edges joined or poles that do not meet: where, and what would.
        {{"parametric", "--x", "sin(u)*cos(v)", "--y", "cos(u)", "--z", "sin(u)*sin(v)", "--u-range", "0,3.14159265",
          "-o", "z.stl"},
         "parametric: --u-join wrap: the ends u = 0 and 3.14159265 do not meet (2 apart at v = 0); --u-join none "
         "leaves them open"},
        {{"parametric", "--x", "(2 + cos(u/2)*sin(v) - sin(u/2)*sin(2*v))*cos(u)",
          "--y", "(2 + cos(u/2)*sin(v) - sin(u/2)*sin(2*v))*sin(u)", "--z", "sin(u/2)*sin(v) + cos(u/2)*sin(2*v)",
          "--u-segments", "4", "--v-segments", "4", "-o", "z.stl"},
         "parametric: --u-join wrap: the ends u = 0 and 6.283185307179586 do not meet (2 apart at v = 1.5708); "
         "they meet with --u-join twisted"},
        {{"parametric", "--v-join", "twisted", "-o", "z.stl"},
         "parametric: --v-join twisted: the ends v = 0 and 6.283185307179586 do not meet (2.8 apart at u = 1.5708); "
         "they meet with --v-join wrap"},
        {{"parametric", "--x", "u", "--y", "v", "--z", "0", "--v-join", "none", "--poles", "last", "-o", "z.stl"},
         "parametric: --poles last: the row u = 6.283185307179586 is no point (6.28 across)"},
        // Finite, but more than a file's floats hold once scaled: refused too.
        {{"parametric", "--z", "1e300 * u", "--u-range", "1,2", "-o", "z.stl"},
         "parametric: --z is 1e+300, beyond -1e+30 to 1e+30 at (u, v) = (1, 0)"},
        // 3MF: closed solids only, and the only format with a unit.
        {{"wedge", "-o", "w.3mf"}, "w.3mf: 3MF holds closed solids only, and wedge is open; write .stl, .obj, .ply or "
                                   ".glb; nothing written"},
        {{"scene", "luneview", "-o", "l.3mf"}, "l.3mf: 3MF holds closed solids only, and luneview_1, luneview_2, "
                                               "luneview_3 and 58 more are open; write .stl, .obj, .ply or .glb; "
                                               "nothing written"},
        // No solid though its surface closes up, with the grid's reason.
        {{"supertoroid", "--v-range", "-6.2831855,6.2831855", "--v-segments", "9", "-o", "s.3mf"},
         "s.3mf: 3MF holds closed solids only, and supertoroid is none: its range goes round several times in "
         "steps that are not whole turns; write .stl, .obj, .ply or .glb; nothing written"},
        {{"torus", "--major-radius", "0", "-o", "t.3mf"},
         "t.3mf: 3MF holds closed solids only, and torus is none: its ring has no radius: the tube passes through "
         "the axis all round, and the surface has no inside; write .stl, .obj, .ply or .glb; nothing written"},
        {{"torus", "--as-drawn", "-o", "t.3mf"}, "t.3mf: 3MF holds closed solids only, not the mesh as drawn "
                                                 "(--as-drawn); nothing written"},
        {{"torus", "--unit", "ft", "-o", "t.3mf"}, "--unit must be mm, cm or in, not 'ft'"},
        {{"torus", "--unit", "cm", "--unit", "in", "-o", "t.3mf"}, "--unit is given twice"},
        {{"torus", "--unit=cm", "-o", "t.stl"}, "--unit is for .3mf files only; the other formats hold no unit"},
        {{"scene", "ringview", "--unit", "in", "-o", "-"}, "--unit is for .3mf files only; the other formats hold no unit"},
        {{"torus", "--up", "x", "-o", "t.stl"}, "--up must be y or z, not 'x'"},
        {{"torus", "--up", "y", "--up=z", "-o", "t.stl"}, "--up is given twice"},
        {{"torus", "--up", "y", "-o", "t.glb"}, "--up is for .stl and .ply files only (3MF is z up, glTF and OBJ y up)"},
        {{"torus", "--up", "z", "-o", "t.3mf"}, "--up is for .stl and .ply files only (3MF is z up, glTF and OBJ y up)"},
        {{"torus", "--rotate", "400,0,0", "-o", "t.stl"}, "--rotate must be -360 to 360, not 400"},
        {{"torus", "--fit", "-1", "-o", "t.stl"}, "--fit must be 0 to 1000, not -1"},
        {{"scene", "ringview", "--radius", "1", "-o", "t.stl"}, "scene has no option --radius (see primgen scene --help)"},
        {{"annulus", "--inner-radius", "2", "-o", "t.stl"},
         "annulus: --inner-radius 2 is more than --outer-radius 1 (the hole fits inside the rim)"},
        {{"supertoroid", "--outer-radius", "1", "--tube-radius", "1.5", "-o", "t.stl"},
         "supertoroid: --tube-radius 1.5 is more than --outer-radius 1 (the tube fits inside the outer radius)"},
    };
    Scratch s;
    for (const auto& c : cases) {
        std::string what;
        for (const std::string& a : c.args)
            what += a + " ";
        const Outcome r = primgen(c.args, s.dir);
        EXPECT_EQ(r.status, 2) << what;
        EXPECT_EQ(r.err, "primgen: " + c.line + "\n") << what;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what;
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
    // Beside them, one image of each of luneview's three colours (its bytes in the name).
    EXPECT_EQ(listing(s.dir / "out"), (std::vector<std::string>{"Lune.OBJ", "Lune.mtl", "Lune_colour_3300e6.png",
                                                                 "Lune_colour_33cc33.png", "Lune_colour_99b300.png"}));
    const std::string obj = slurp(s.dir / "out/Lune.OBJ");
    EXPECT_NE(obj.find("\nmtllib Lune.mtl\n"), std::string::npos);
    EXPECT_NE(obj.find("\no luneview_1\nusemtl luneview_1\n"), std::string::npos);
    EXPECT_NE(slurp(s.dir / "out/Lune.mtl").find("newmtl luneview_1\nKd 1 1 1\nd 1\nmap_Kd Lune_colour_3300e6.png\n"),
              std::string::npos);
    r = primgen({"wedge", "--center", "-1,2,-3.5", "--method=triangles", "-o", "w.glb"}, s.dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(s.dir / "w.glb").substr(0, 4), "glTF");
}

TEST(PrimgenCli, DashWritesObjToStandardOutputAndNoFile)
{
    Scratch s;
    // As drawn, every vertex the strip sends; the solid, each of the 4 x 5 grid's once.
    const struct {
        std::vector<std::string> extra;
        std::size_t vertices;
    } forms[] = {{{"--as-drawn"}, 2u * 4 * 5 + 2}, {{}, 4u * 5}};
    for (const auto& form : forms) {
        std::vector<std::string> args = {"torus", "--wraps", "4", "--segments", "5", "-o", "-"};
        args.insert(args.end(), form.extra.begin(), form.extra.end());
        const Outcome r = primgen(args, s.dir);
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
        EXPECT_EQ(v, form.vertices);
        EXPECT_EQ(f, 2u * 4 * 5);
    }
    EXPECT_EQ(listing(s.dir), std::vector<std::string>{});

    // Standard output closed: said, status 1, rather than written into nothing.
    const fs::path err = s.dir / "err";
    const int status = std::system((std::string(PRIMGEN_PATH) + " sphere --density 8 -o - >&- 2>" + err.string()).c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(slurp(err), "primgen: cannot write -: standard output is closed\n");
}

TEST(PrimgenCli, AsDrawnFilesAreTheGLStreamsFilesToTheByte)
{
    // The library's as-drawn scene is what the read-back tests compare with the
    // GL stream; the program with --as-drawn must write exactly its file.
    Scratch s;
    // One file name in two folders, as OBJ names its .mtl inside.
    fs::create_directory(s.dir / "cli");
    fs::create_directory(s.dir / "lib");
    const auto same = [&](const std::string& file) { return slurp(s.dir / "cli" / file) == slurp(s.dir / "lib" / file); };
    for (const ShapeInfo& shape : shapeCatalog())
        for (const FormatInfo& format : meshFormats()) {
            const std::string file = std::string("shape.") + format.extension;
            const Outcome r = primgen({shape.name, "--as-drawn", "-o", file}, s.dir / "cli");
            if (format.format == MeshFormat::ThreeMf) {
                // 3MF holds closed solids only, never the GL stream.
                EXPECT_EQ(r.status, 2) << shape.name;
                EXPECT_EQ(r.err, "primgen: shape.3mf: 3MF holds closed solids only, not the mesh as drawn "
                                 "(--as-drawn); nothing written\n");
                continue;
            }
            ASSERT_EQ(r.status, 0) << shape.name << " " << file << ": " << r.err;
            ASSERT_EQ(writeSceneFile(shapeScene(shape, shape.defaults), (s.dir / "lib" / file).string(), format.format), "");
            EXPECT_TRUE(same(file)) << shape.name << " " << file;
        }
    EXPECT_TRUE(same("shape.mtl"));
    for (const SceneInfo& scene : sceneCatalog()) {
        const Outcome r = primgen({"scene", scene.name, "--as-drawn", "-o", "scene.ply"}, s.dir / "cli");
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(writeSceneFile(scene.build(), (s.dir / "lib/scene.ply").string(), MeshFormat::Ply), "");
        EXPECT_TRUE(same("scene.ply")) << scene.name;
    }
}

// Long work shows how it goes when standard error is a terminal, and the line
// is gone at the end; a pipe never sees it. The OBJ goes to a pipe that is not
// read for a second and a half, so the writing takes that long.
TEST(PrimgenCli, LongWorkShowsProgressOnATerminalAndClearsIt)
{
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execl(PRIMGEN_PATH, PRIMGEN_PATH, "torus", "-o", "-", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    usleep(1500000);
    std::string obj, shown;
    char buf[65536];
    for (ssize_t n; (n = read(pipeEnds[0], buf, sizeof buf)) > 0;)
        obj.append(buf, std::size_t(n));
    close(pipeEnds[0]);
    for (ssize_t n; (n = read(terminal, buf, sizeof buf)) > 0;)  // EIO once the program has gone
        shown.append(buf, std::size_t(n));
    close(terminal);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(obj.rfind("# primgen\n", 0), 0u);
    EXPECT_EQ(shown.rfind("\rprimgen: writing to standard output... ", 0), 0u) << shown;
    EXPECT_NE(shown.find(" s\033[K"), std::string::npos) << shown;
    EXPECT_EQ(shown.size() >= 4 ? shown.substr(shown.size() - 4) : shown, "\r\033[K") << "the line is not cleared";

    // Standard error a file: nothing but the file written.
    Scratch s;
    const Outcome quiet = primgen({"torus", "-o", "ring.obj"}, s.dir);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
}

TEST(PrimgenCli, InfoReportsEachObjectAndWritesNothing)
{
    Scratch s;
    const Outcome solid = primgen({"info", "sphere", "--density", "20"}, s.dir);
    EXPECT_EQ(solid.status, 0) << solid.err;
    EXPECT_EQ(solid.out.rfind("object sphere\n  vertices: 182\n  records: 182\n  triangles: 360\n"
                              "  closed: yes\n  boundary edges: 0\n  non-manifold edges: 0\n"
                              "  misoriented edges: 0\n  euler characteristic: 2\n  volume: 4.",
                              0),
              0u)
        << solid.out;
    const Outcome drawn = primgen({"info", "sphere", "--density", "20", "--as-drawn"}, s.dir);
    EXPECT_EQ(drawn.status, 0);
    EXPECT_NE(drawn.out.find("  closed: no\n"), std::string::npos) << drawn.out;
    EXPECT_NE(drawn.out.find("  triangles: 840\n"), std::string::npos) << drawn.out;
    // An open surface (the sphere's two covers as drawn, a wedge) has no volume.
    EXPECT_NE(drawn.out.find("  volume: open\n"), std::string::npos) << drawn.out;
    const Outcome wedge = primgen({"info", "wedge"}, s.dir);
    EXPECT_NE(wedge.out.find("  closed: no\n"), std::string::npos) << wedge.out;
    EXPECT_NE(wedge.out.find("  volume: open\n"), std::string::npos) << wedge.out;
    // luneview's seventh band is a point once placed: left out, and counted.
    const Outcome lune = primgen({"info", "scene", "luneview"}, s.dir);
    EXPECT_EQ(lune.status, 0);
    EXPECT_NE(lune.out.find("object luneview_62\n"), std::string::npos);
    EXPECT_EQ(lune.out.find("object luneview_9\n"), std::string::npos);
    EXPECT_NE(lune.out.find("\nobjects left out (no faces): 1 luneview_9\n"), std::string::npos);
    const struct {
        std::vector<std::string> args;
        std::string line;
    } wrong[] = {
        {{"info"}, "info needs a shape or scene VIEWER (primgen info --help)"},
        {{"info", "torus", "-o", "x.ply"}, "info writes no file: -o is not taken"},
        {{"info", "list"}, "info takes a shape or scene VIEWER, not 'list'"},
        {{"info", "hypercube"}, "unknown shape 'hypercube' (primgen list lists them)"},
        {{"info", "scene", "nosuchview"}, "unknown viewer 'nosuchview' (primgen scene --help lists them)"},
        {{"info", "torus", "--wraps", "0"}, ""},
    };
    for (const auto& c : wrong) {
        const Outcome r = primgen(c.args, s.dir);
        if (c.line.empty()) {
            EXPECT_EQ(r.status, 2);  // a value out of range, as for writing
            continue;
        }
        EXPECT_EQ(r.status, 2) << c.line;
        EXPECT_EQ(r.err, "primgen: " + c.line + "\n");
    }
    EXPECT_EQ(primgen({"info", "--help"}, s.dir).out.rfind("Usage: primgen info SHAPE", 0), 0u);
    EXPECT_EQ(listing(s.dir), std::vector<std::string>{});
}

TEST(PrimgenCli, AFailedWriteSaysWhyWithStatusOneAndLeavesNoPartialFile)
{
    Scratch s;
    std::ofstream(s.dir / "plain") << "a file";
    fs::create_directory(s.dir / "folder.ply");
    fs::create_symlink("/dev/null", s.dir / "null.ply");
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {(s.dir / "no/such/folder/x.ply").string(), "No such file or directory"},
        {(s.dir / "plain/x.ply").string(), "Not a directory"},
        {(s.dir / "folder.ply").string(), "it is a folder"},
        {(s.dir / "null.ply").string(), "it is not a regular file"},  // a link to /dev/null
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
    EXPECT_EQ(listing(s.dir), (std::vector<std::string>{"folder.ply", "null.ply", "plain"}));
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

// Whatever ends primgen in the middle of a write leaves no file behind: its
// temporary files have no name (SIGKILL too), and the signals that can be
// caught still end it with their own status.
TEST(PrimgenCli, AnInterruptedWriteLeavesNothingBehind)
{
    for (const int sig : {SIGKILL, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE}) {
        Scratch s;
        const Child c = start({"sphere", "--density", "1000", "-o", "big.obj"}, s.dir);
        const bool under = writing(c, s.dir, 2);  // the .obj and its .mtl
        kill(c.pid, sig);
        const Outcome r = finish(c);
        ASSERT_TRUE(under) << strsignal(sig) << ": " << r.err;
        EXPECT_EQ(r.status, 128 + sig) << strsignal(sig);
        EXPECT_EQ(listing(s.dir), std::vector<std::string>{}) << strsignal(sig);
    }
}

// Where the file system has no unnamed files the temporary file has a short
// name, and every signal that ends a program and can be caught removes it before
// ending the program by the same signal.
TEST(PrimgenCli, ASignalRemovesANamedTemporaryFile)
{
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE}) {
        Scratch s;
        const pid_t pid = fork();
        if (pid == 0) {
            for (int k : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE})
                signal(k, SIG_DFL);
            const rlimit noCore = {0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            OutputFile out;
            if (!openOutput(out, (s.dir / "x.ply").string(), false))
                _exit(3);
            writeText(out, std::string(3 << 20, 'x'));
            const std::vector<std::string> names = listing(s.dir);
            if (names.size() != 1 || names[0].rfind(".primgen-", 0) != 0)
                _exit(4);
            raise(sig);
            _exit(5);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig)
            << strsignal(sig) << ": status " << status;
        EXPECT_EQ(listing(s.dir), std::vector<std::string>{}) << strsignal(sig);
    }

    // A file size limit, SIGXFSZ at its default: a failed write, and the named
    // temporary file removed.
    Scratch s;
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_DFL);
        const rlimit limit = {64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        OutputFile out;
        if (!openOutput(out, (s.dir / "x.ply").string(), false))
            _exit(3);
        writeText(out, std::string(3 << 20, 'x'));
        const bool finished = finishOutput(out);
        discardOutput(out);
        _exit(!finished && out.error == "cannot write " + (s.dir / "x.ply").string() + ": File too large" ? 0 : 4);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(listing(s.dir), std::vector<std::string>{});
}

// Starved of memory in making the mesh: one line, status 1, nothing left
// behind. The writers stream from the mesh, so a mesh that fits is written:
// the GL stream of a sphere at density 2500 (12.5 million vertices) as .glb
// and .gltf within 1000 MB, where a copy of the mesh in the writer would not fit.
// At density 4000 the GL stream (32 million vertices) does not. A solid of 5
// million vertices fits, on fewer threads where their stacks do not.
TEST(PrimgenCli, OutOfMemoryIsOneLineAndStatusOne)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "SKIPPED: AddressSanitizer ends the program on a failed allocation instead of throwing; "
                    "the release build runs this";
#endif
    const struct {
        std::vector<std::string> args;
        int status;
        std::string line;
        std::vector<std::string> listing;
    } cases[] = {
        {{"sphere", "--density", "2500", "--as-drawn", "-o", "big.glb"}, 0, "", {"big.glb"}},
        {{"sphere", "--density", "2500", "--as-drawn", "-o", "big.gltf"}, 0, "", {"big.gltf"}},
        // The solid stage's threads whose stacks do not fit: fewer threads.
        {{"torus", "--wraps", "2000", "--segments", "2500", "-o", "a.ply"}, 0, "", {"a.ply"}},
        {{"sphere", "--density", "4000", "--as-drawn", "-o", "oom.ply"}, 1,
         "primgen: out of memory: the shape needs more memory than there is; lower its counts\n", {}},
    };
    for (const auto& c : cases) {
        Scratch s;
        const Outcome r = primgen(c.args, s.dir, 0, 1000L << 20);
        EXPECT_EQ(r.status, c.status) << c.args.back();
        EXPECT_EQ(r.err, c.line);
        EXPECT_EQ(listing(s.dir), c.listing) << c.args.back();
    }
}

// In a sticky folder anyone may write (/tmp) a link is followed only where its
// owner is the writer or the folder's owner, as the system follows them: one
// planted by another user at the .mtl's (or the texture's) name of an .obj is
// refused, and nothing is written; the folder owner's link is followed.
TEST(PrimgenCli, ALinkPlantedByAnotherUserInAStickyFolderIsNotFollowed)
{
    if (!root("another user's link needs root to make"))
        return;
    const struct {
        const char* link;
        uid_t owner;
        int status;
        std::string err;
    } cases[] = {
        {"x.mtl", 65534, 1,
         "primgen: cannot write x.mtl: a link of another user's in a folder anyone may write, which the system "
         "does not follow\n"},
        {"x_texture.png", 65534, 1,
         "primgen: cannot write x_texture.png: a link of another user's in a folder anyone may write, which the "
         "system does not follow\n"},
        {"x.mtl", 0, 0, ""},
    };
    for (const auto& c : cases) {
        Scratch s;
        fs::create_directory(s.dir / "open");
        fs::create_directory(s.dir / "safe");
        chmod((s.dir / "open").c_str(), 01777);
        std::ofstream(s.dir / "safe/victim") << "old";
        fs::create_symlink("../safe/victim", s.dir / "open" / c.link);
        ASSERT_EQ(lchown((s.dir / "open" / c.link).c_str(), c.owner, c.owner), 0);
        const Outcome r = primgen({"sq-star", "-o", "x.obj"}, s.dir / "open");
        EXPECT_EQ(r.status, c.status) << c.link;
        EXPECT_EQ(r.err, c.err) << c.link;
        EXPECT_EQ(slurp(s.dir / "safe/victim") == "old", c.status != 0) << c.link;
        if (c.status != 0) {
            EXPECT_EQ(listing(s.dir / "open"), std::vector<std::string>{c.link}) << c.link;
        }
    }
}

// A thread the system will not start (the user's process limit reached) means
// fewer threads: the files are those of a run with every thread, in the solid
// stage's blocks and in glTF's base64 text.
TEST(PrimgenCli, NoThreadToBeHadMeansTheSameFileOnOneThread)
{
    if (!root("running as another user with a process limit needs root"))
        return;
    Scratch s;
    ASSERT_EQ(chown(s.dir.c_str(), 65534, 65534), 0);
    for (const char* name : {"t.ply", "t.gltf"}) {
        const std::vector<std::string> args = {"torus", "--wraps", "600", "--segments", "600", "-o"};
        std::vector<std::string> one = args, all = args;
        one.push_back(std::string("one_") + name);
        all.push_back(std::string("all_") + name);
        const Outcome alone = finish(start(one, s.dir, 0, 0, As::NobodyOneProcess));
        EXPECT_EQ(alone.status, 0) << name << ": " << alone.err;
        EXPECT_EQ(alone.err, "") << name;
        ASSERT_EQ(primgen(all, s.dir).status, 0) << name;
        const std::string written = slurp(s.dir / one.back());
        EXPECT_GT(written.size(), 1000000u) << name;
        EXPECT_TRUE(written == slurp(s.dir / all.back())) << name;
    }
}

// The usemtl names of an .obj against the newmtl names of its .mtl.
void expectMatchingPair(const fs::path& obj, const fs::path& mtl, const std::string& what)
{
    std::vector<std::string> used, defined;
    for (const auto& [path, tag, names] : {std::tuple{obj, "usemtl ", &used}, std::tuple{mtl, "newmtl ", &defined}}) {
        std::istringstream lines(slurp(path));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(tag, 0) == 0)
                names->push_back(line.substr(7));
    }
    EXPECT_FALSE(used.empty()) << what;
    EXPECT_EQ(used, defined) << what;
}

// An .obj and its .mtl always come from one run: with many writers at once,
// and when the .obj cannot follow its .mtl into place (the .mtl comes back).
TEST(PrimgenCli, AnObjAndItsMtlAlwaysMatch)
{
    Scratch s;
    // Writers of the same size finish together: the named solids at their
    // defaults, each with its own material name.
    for (int round = 0; round < 30; round++) {
        std::vector<Child> running;
        for (const ShapeInfo& shape : shapeCatalog())
            if (std::string(shape.name).rfind("sq-", 0) == 0)
                for (int copy = 0; copy < 2; copy++)
                    running.push_back(start({shape.name, "-o", "pair.obj"}, s.dir));
        ASSERT_GE(running.size(), 20u);
        for (const Child& c : running) {
            const Outcome r = finish(c);
            EXPECT_EQ(r.status, 0) << r.err;
        }
        expectMatchingPair(s.dir / "pair.obj", s.dir / "pair.mtl", "round " + std::to_string(round));
        // The named solids are textured: their texture goes beside them.
        ASSERT_EQ(listing(s.dir), (std::vector<std::string>{"pair.mtl", "pair.obj", "pair_texture.png"}));
    }

    // The .obj's place taken by a folder once the write is under way.
    std::ofstream(s.dir / "pair.obj") << "the old obj";
    std::ofstream(s.dir / "pair.mtl") << "the old mtl";
    const Child c = start({"sphere", "--density", "800", "-o", "pair.obj"}, s.dir);
    const bool under = writing(c, s.dir, 2);
    fs::remove(s.dir / "pair.obj");
    fs::create_directory(s.dir / "pair.obj");
    const Outcome r = finish(c);
    ASSERT_TRUE(under) << r.err;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "primgen: cannot write pair.obj: it is a folder\n");
    EXPECT_EQ(slurp(s.dir / "pair.mtl"), "the old mtl");
    // The sphere has no texture, and its colour's new image goes as its .mtl
    // comes back; the solids' texture stays as it was.
    EXPECT_EQ(listing(s.dir), (std::vector<std::string>{"pair.mtl", "pair.obj", "pair_texture.png"}));
    EXPECT_TRUE(fs::is_empty(s.dir / "pair.obj"));
}

// A writer that may write a folder but not read it (mode 733, another user's)
// waits for the folder's lock too: held here, the .obj and .mtl wait, ready,
// until it is let go.
TEST(PrimgenCli, TheFolderLockHoldsInAFolderTheWriterCannotRead)
{
    if (!root("a writer in a folder it cannot read needs root to set up"))
        return;
    Scratch s;
    chmod(s.dir.c_str(), 0733);
    const int folder = open(s.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    auto locks = std::make_unique<FolderLocks>(std::vector<int>{folder});
    const Child c = start({"sq-star", "-o", "pair.obj"}, s.dir, 0, 0, As::Nobody);
    const bool ready = writing(c, s.dir, 2);
    usleep(200000);
    EXPECT_EQ(listing(s.dir), std::vector<std::string>{}) << "put in place under another writer's lock";
    locks.reset();
    close(folder);
    const Outcome r = finish(c);
    ASSERT_TRUE(ready) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    expectMatchingPair(s.dir / "pair.obj", s.dir / "pair.mtl", "unreadable folder");
}

// What a careful user expects of a replaced file: a write-protected one is
// refused, the owner and group are kept, a link is written through to its
// target, any name the file system takes is taken.
TEST(PrimgenCli, ReplacingAFileKeepsWhatItIs)
{
    const std::string longStem(251, 'n');
    const struct {
        const char* what;
        std::string output;                 // -o
        std::vector<std::string> links;     // "NAME>TARGET" made first
        std::vector<std::string> files;     // made first, as "old"
        int status;
        std::string err;
        std::vector<std::string> written;   // files that hold the new mesh
        std::vector<std::string> listing;   // the folder afterwards, besides the folder "sub"
    } cases[] = {
        {"write-protected", "ro.ply", {}, {"ro.ply"}, 1, "primgen: cannot write ro.ply: it is write-protected\n",
         {}, {"ro.ply"}},
        {"link", "link.ply", {"link.ply>sub/real.ply"}, {"sub/real.ply"}, 0, "", {"sub/real.ply"}, {"link.ply"}},
        {"dangling link", "link.ply", {"link.ply>sub/new.ply"}, {}, 0, "", {"sub/new.ply"}, {"link.ply"}},
        {"chain of links", "a.stl", {"a.stl>b.stl", "b.stl>sub/c.stl"}, {"sub/c.stl"}, 0, "", {"sub/c.stl"},
         {"a.stl", "b.stl"}},
        {"obj through a link", "m.obj", {"m.obj>sub/real.obj"}, {}, 0, "", {"sub/real.obj", "sub/real.mtl"},
         {"m.obj"}},
        {"link in a loop", "loop.ply", {"loop.ply>loop2.ply", "loop2.ply>loop.ply"}, {}, 1,
         "primgen: cannot write loop.ply: Too many levels of symbolic links\n", {},
         {"loop.ply", "loop2.ply"}},
        // The star is textured: its texture's name, longer than the .obj's,
        // has its stem cut short.
        {"longest name, new", longStem + ".obj", {}, {}, 0, "",
         {longStem + ".obj", longStem + ".mtl", longStem.substr(0, 243) + "_texture.png"},
         {longStem + ".mtl", longStem + ".obj", longStem.substr(0, 243) + "_texture.png"}},
        {"longest name, replaced", longStem + ".ply", {}, {longStem + ".ply"}, 0, "", {longStem + ".ply"},
         {longStem + ".ply"}},
        {"name too long", longStem + "x.ply", {}, {}, 1,
         "primgen: cannot write " + longStem + "x.ply: File name too long\n", {}, {}},
    };
    for (const auto& c : cases) {
        Scratch s;
        fs::create_directory(s.dir / "sub");
        for (const std::string& f : c.files) {
            std::ofstream(s.dir / f) << "old";
            chmod((s.dir / f).c_str(), c.status == 0 ? 0640 : 0444);
        }
        for (const std::string& l : c.links) {
            const std::size_t gt = l.find('>');
            fs::create_symlink(l.substr(gt + 1), s.dir / l.substr(0, gt));
        }
        const Outcome r = primgen({"sq-star", "-o", c.output}, s.dir);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        for (const std::string& f : c.files)
            if (c.status != 0) {
                EXPECT_EQ(slurp(s.dir / f), "old") << c.what;
            }
        for (const std::string& w : c.written) {
            const std::string now = slurp(s.dir / w);
            EXPECT_TRUE(now != "old" && !now.empty()) << c.what << " " << w;
            struct stat st;
            ASSERT_EQ(lstat((s.dir / w).c_str(), &st), 0) << c.what << " " << w;
            EXPECT_TRUE(S_ISREG(st.st_mode)) << c.what << " " << w;
            if (std::find(c.files.begin(), c.files.end(), w) != c.files.end()) {
                EXPECT_EQ(st.st_mode & 07777, 0640u) << c.what << " " << w;
            }
        }
        for (const std::string& l : c.links)
            EXPECT_TRUE(fs::is_symlink(s.dir / l.substr(0, l.find('>')))) << c.what;
        std::vector<std::string> names = c.listing;
        names.push_back("sub");
        std::sort(names.begin(), names.end());
        EXPECT_EQ(listing(s.dir), names) << c.what;
        if (std::string(c.what) == "obj through a link") {
            EXPECT_NE(slurp(s.dir / "sub/real.obj").find("\nmtllib real.mtl\n"), std::string::npos);
        }
    }

    // A program's set-user-id and set-group-id bits are not given to the new
    // contents; a set-group-id bit without the group's execute bit (a lock
    // mark, not a right) stays.
    for (const auto& [before, after] : {std::pair{04755u, 0755u}, {06755u, 0755u}, {02644u, 02644u}}) {
        Scratch s;
        std::ofstream(s.dir / "p.ply") << "old";
        chmod((s.dir / "p.ply").c_str(), before);
        EXPECT_EQ(primgen({"sphere", "--density", "8", "-o", "p.ply"}, s.dir).status, 0);
        struct stat st;
        ASSERT_EQ(stat((s.dir / "p.ply").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, after) << std::oct << before;
    }

    // Another user's file stays theirs (root may give it back; others keep
    // their own files, so there is nothing to check).
    Scratch s;
    const fs::path theirs = s.dir / "theirs.ply";
    std::ofstream(theirs) << "old";
    if (!root("keeping another user's owner needs root"))
        return;
    ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
    const Outcome r = primgen({"sphere", "--density", "8", "-o", "theirs.ply"}, s.dir);
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st;
    ASSERT_EQ(stat(theirs.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(slurp(theirs).rfind("ply\n", 0), 0u);
}

} // namespace
