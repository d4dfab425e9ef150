/*
 * Turns the program's arguments into one Command, carries it out and returns the exit status.
 * runPrimgen drives it: parseCommandLine takes off a leading "info" and hands the rest to
 * parseRequest, which picks the request and leaves the options of a shape or scene to
 * parseOptions. The parsing functions report by a text, empty for success, and that text has to be
 * looked at before the Command is used. Then commandScene makes the scene, which is either
 * reported on or passed to writeCommandOutput. Status 0 is success, 1 a failed write and 2 a
 * request that cannot be met.
 */
#include "command_line.h"

#include "progress.h"

#include "field_text.h"
#include "printable.h"

#include <filesystem>
#include <iostream>
#include <optional>

#include <unistd.h>

using namespace prim;

#ifndef PRIMGEN_VERSION
// Has to be a string literal: --version pastes it between two other literals at compile time.
#define PRIMGEN_VERSION "unknown"
#endif

namespace prim {

namespace {

bool isHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

// Spells a field as the user types it, "u-join" as "--u-join". Handed as a callback to the shape
// checks too, so that their messages name options rather than fields.
std::string optionOf(const char* field) { return "--" + std::string(field); }

std::string viewerNames()
{
    std::string s;
    for (const SceneInfo& scene : sceneCatalog())
        s += (s.empty() ? "" : ", ") + std::string(scene.name);
    return s;
}

// Sets the format and the output name together, and leaves the Command untouched when it returns a
// problem.
std::string parseOutput(Command& c, const std::string& text)
{
    if (text.empty())
        return "-o needs a file name";
    // A lone dash is standard output; with no extension to go by, the format is fixed as OBJ.
    if (text == "-") {
        c.format = MeshFormat::Obj;
        c.output = text;
        return "";
    }
    const std::string problem = outputNameProblem(text);
    if (!problem.empty())
        return "-o " + escapedInput(text) + ": " + problem;
    // The result is dereferenced unchecked, so outputNameProblem must already have refused every
    // name formatOfPath finds no format for.
    c.format = formatOfPath(text)->format;
    c.output = text;
    return "";
}

// 3MF's units by their names on the command line.
const struct {
    const char* name;
    LengthUnit unit;
} unitNames[] = {{"mm", LengthUnit::Millimetre}, {"cm", LengthUnit::Centimetre}, {"in", LengthUnit::Inch}};

// Names match exactly, case included: "mm" is taken, "MM" is refused.
std::string parseUnit(Command& c, const std::string& text)
{
    for (const auto& u : unitNames)
        if (text == u.name) {
            c.options.unit = u.unit;
            return "";
        }
    return "--unit must be mm, cm or in, not " + quotedInput(text);
}

std::string parseUp(Command& c, const std::string& text)
{
    if (text != "y" && text != "z")
        return "--up must be y or z, not " + quotedInput(text);
    c.options.up = text == "y" ? UpAxis::Y : UpAxis::Z;
    return "";
}

// The options after SHAPE or after "scene VIEWER".
std::string parseOptions(Command& c, const std::vector<std::string>& args, std::size_t first)
{
    const char* owner = c.shape ? c.shape->name : "scene";
    // A scene takes the placement's fields alone.
    const ShapeInfo& fields = c.shape ? *c.shape : scenePlacement();
    // One flag for each field, at the index findField gives, so that a second use is an error
    // instead of silently replacing the first value.
    std::vector<bool> given(fields.fields.size(), false);
    bool outputGiven = false, unitGiven = false, upGiven = false;
    for (std::size_t k = first; k < args.size(); k++) {
        const std::string& arg = args[k];
        std::string name = arg, value;
        const std::size_t eq = arg.find('=');
        // Only long options take their value after "=", split at the first one: "--output=a=b.obj"
        // gives the name "--output" and the value "a=b.obj". "-o=a.obj" is not split and ends as
        // an unexpected argument.
        const bool hasInline = arg.rfind("--", 0) == 0 && eq != std::string::npos;
        if (hasInline) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        if (isHelp(name)) {
            // Info is tested first because an info command has a shape or scene set as well. Help
            // returns at once, so the checks after the loop, such as the missing output file, do
            // not apply to it.
            c.request = c.info ? Request::InfoHelp : c.shape ? Request::ShapeHelp : Request::SceneHelp;
            // As after "list --help" and "info --help": nothing may follow.
            if (k + 1 < args.size())
                return "unexpected argument " + quotedInput(args[k + 1]) + " after " + owner + " --help";
            return "";
        }
        // A switch without a value; giving it again changes nothing. Written with "=", it goes on
        // to the field lookup like other names.
        if (name == "--as-drawn" && !hasInline) {
            c.form = MeshForm::AsDrawn;
            continue;
        }
        const bool isOutput = name == "-o" || name == "--output", isUnit = name == "--unit", isUp = name == "--up";
        if (!isOutput && name.rfind("--", 0) != 0)
            return "unexpected argument " + quotedInput(arg);
        // -1 marks the options handled here rather than by a field. The check above has made sure
        // that a name reaching substr(2) starts with "--".
        const int f = isOutput || isUnit || isUp ? -1 : findField(fields, name.substr(2));
        if (!isOutput && !isUnit && !isUp && f < 0)
            return std::string(owner) + " has no option " + escapedInput(name) + " (see primgen " + owner + " --help)";
        if (!hasInline) {
            if (k + 1 >= args.size())
                return escapedInput(name) + " needs a value";
            // The next argument is taken whatever it looks like, so negative numbers and "-o -"
            // work; the loop then goes on after it.
            value = args[++k];
        }
        if (isOutput && c.info)
            return "info writes no file: -o is not taken";
        if (isOutput || isUnit || isUp) {
            // Each taken once: the file, its unit, its up axis.
            bool& once = isOutput ? outputGiven : isUnit ? unitGiven : upGiven;
            if (once)
                return (isOutput ? std::string("-o") : name) + " is given twice";
            once = true;
            const std::string why = isOutput ? parseOutput(c, value) : isUnit ? parseUnit(c, value) : parseUp(c, value);
            if (!why.empty())
                return why;
            continue;
        }
        if (given[std::size_t(f)])
            return name + " is given twice";
        given[std::size_t(f)] = true;
        const std::string why = parseField(fields, c.values, std::size_t(f), value);
        if (!why.empty())
            return name + " " + why;
    }
    // These checks wait for the end of the loop because options come in any order: --unit may
    // stand before the -o that decides the format.
    if (!outputGiven && !c.info)
        return "no output file: give -o FILE (" + formatExtensions() + ", or - for OBJ on standard output)";
    if (unitGiven && (c.output == "-" || c.format != MeshFormat::ThreeMf))
        return "--unit is for .3mf files only; the other formats hold no unit";
    if (upGiven && (c.info || c.output == "-" || !takesUpAxis(c.format)))
        return "--up is for .stl and .ply files only (3MF is z up, glTF and OBJ y up)";
    if (!c.shape)
        return "";
    // Checks that need all the values at once. Size problems are reported first, and shapeProblem
    // runs only when there are none.
    const std::string sizes = sizeProblem(*c.shape, c.values, optionOf);
    return sizes.empty() ? shapeProblem(*c.shape, c.values, optionOf) : sizes;
}

// The command after the program name, or after "info" for the report.
ParsedCommand parseRequest(const std::vector<std::string>& args, bool info)
{
    // Errors are returned beside a Command that may be half filled; its request means nothing
    // while the error is set.
    ParsedCommand r;
    Command& c = r.command;
    c.info = info;
    if (args.empty()) {
        r.error = "no shape given (primgen --help tells how to use it)";
        return r;
    }
    const std::string& first = args[0];
    if (isHelp(first)) {
        c.request = Request::Help;
    } else if (first == "--version") {
        c.request = Request::Version;
    } else if (first == "list") {
        c.request = Request::List;
        if (args.size() > 1 && isHelp(args[1])) {
            c.request = Request::ListHelp;
            if (args.size() > 2)
                r.error = "unexpected argument " + quotedInput(args[2]) + " after list --help";
            return r;
        }
    } else if (first == "scene") {
        c.request = Request::Scene;
        if (args.size() < 2) {
            r.error = "scene needs a viewer: one of " + viewerNames();
            return r;
        }
        if (isHelp(args[1])) {
            c.request = Request::SceneHelp;
            if (args.size() > 2)
                r.error = "unexpected argument " + quotedInput(args[2]) + " after scene --help";
            return r;
        }
        c.scene = findScene(args[1]);
        if (!c.scene) {
            r.error = "unknown viewer " + quotedInput(args[1]) + " (primgen scene --help lists them)";
            return r;
        }
        // Defaults go in first, so options that are not given keep them.
        c.values = scenePlacement().defaults;
        r.error = parseOptions(c, args, 2);
        return r;
    } else if (first.rfind("-", 0) == 0) {
        r.error = "unknown option " + escapedInput(first) + " (primgen --help tells how to use it)";
        return r;
    } else {
        c.shape = findShape(first);
        if (!c.shape) {
            r.error = "unknown shape " + quotedInput(first) + " (primgen list lists them)";
            return r;
        }
        c.request = Request::Shape;
        c.values = c.shape->defaults;
        r.error = parseOptions(c, args, 1);
        return r;
    }
    // Reached by help, --version and a plain list, which take no arguments: "list torus" is
    // refused here.
    if (args.size() > 1)
        r.error = "unexpected argument " + quotedInput(args[1]) + " after " + first;
    return r;
}

} // namespace

ParsedCommand parseCommandLine(const std::vector<std::string>& args)
{
    if (args.empty() || args[0] != "info")
        return parseRequest(args, false);
    ParsedCommand r;
    // The size test comes first, so args[1] is not read when "info" stands alone.
    if (args.size() == 1 || isHelp(args[1])) {
        r.command.request = Request::InfoHelp;
        if (args.size() == 1)
            r.error = "info needs a shape or scene VIEWER (primgen info --help)";
        else if (args.size() > 2)
            r.error = "unexpected argument " + quotedInput(args[2]) + " after info --help";
        return r;
    }
    // Checked before parseRequest, which would otherwise accept "info list" or "info --version" as
    // those requests. What passes is a known shape or "scene".
    if (args[1] != "scene" && !findShape(args[1])) {
        r.error = args[1].rfind("-", 0) == 0 || args[1] == "list"
                      ? "info takes a shape or scene VIEWER, not " + quotedInput(args[1])
                      : "unknown shape " + quotedInput(args[1]) + " (primgen list lists them)";
        return r;
    }
    // Drops the word "info", so the shape or "scene" becomes the first argument, as in a command
    // without it.
    return parseRequest(std::vector<std::string>(args.begin() + 1, args.end()), true);
}

// Needs a parsed Shape or Scene request: where shape is null, scene is dereferenced. A viewer's
// scene is built, brought to the asked form and then placed, while a shape gets all its values in
// one call.
Scene commandScene(const Command& c)
{
    if (c.shape)
        return shapeSceneAs(*c.shape, c.values, c.form);
    Scene scene = sceneAs(c.scene->build(), c.form);
    placeScene(scene, c.values.placement);
    return scene;
}

// One triangle in any object is enough, so a scene may hold some empty objects. A scene without
// objects gives the error.
std::string noFacesError(const Command& c, const Scene& scene)
{
    for (const SceneObject& o : scene.objects)
        if (o.mesh.triangleCount() > 0)
            return "";
    const std::string what = c.shape ? c.shape->name : "scene " + std::string(c.scene ? c.scene->name : "");
    return what + ": these values make no faces; nothing written";
}

// Both refusals come before anything is opened for writing, and error is left empty exactly when 0
// is returned.
int writeCommandOutput(const Command& c, const Scene& scene, std::string& error)
{
    error = noFacesError(c, scene);
    if (!error.empty())
        return 2;
    // 3MF is for closed solids: an open shape is a wrong request, not a failed write.
    const std::string open = c.format == MeshFormat::ThreeMf && c.output != "-" ? openObjects(scene) : "";
    if (!open.empty()) {
        error = escapedInput(c.output) + ": " + open + "; nothing written";
        return 2;
    }
    error = c.output == "-" ? writeSceneToStandardOutput(scene) : writeSceneFile(scene, c.output, c.format, c.options);
    return error.empty() ? 0 : 1;
}

int runPrimgen(const std::vector<std::string>& args)
{
    const ParsedCommand parsed = parseCommandLine(args);
    if (!parsed.error.empty()) {
        std::cerr << "primgen: " << parsed.error << "\n";
        return 2;
    }
    const Command& c = parsed.command;
    // Each help or listing request returns here. Past the switch the request is Shape or Scene, so
    // one of c.shape and c.scene is set, as the code below relies on.
    switch (c.request) {
    case Request::Help: std::cout << generalHelp(); return 0;
    case Request::Version: std::cout << "primgen " PRIMGEN_VERSION "\n"; return 0;
    case Request::List: std::cout << shapeList(); return 0;
    case Request::ListHelp: std::cout << listHelp(); return 0;
    case Request::ShapeHelp: std::cout << shapeHelp(*c.shape); return 0;
    case Request::SceneHelp: std::cout << sceneHelp(); return 0;
    case Request::InfoHelp: std::cout << infoHelp(); return 0;
    case Request::Shape:
    case Request::Scene: break;
    }
    // Long work says how it goes on a terminal (progress.h); the line is gone
    // before any message or report is written.
    std::optional<Progress> progress(std::in_place, ::isatty(STDERR_FILENO) == 1, STDERR_FILENO);
    const std::string what = c.shape ? std::string(c.shape->name) : "scene " + std::string(c.scene->name);
    progress->stage((c.form == MeshForm::AsDrawn ? "making " : "making the solid of ") + what);
    const Scene scene = commandScene(c);
    if (c.info) {
        progress->stage("reporting on " + what);
        const std::string report = infoText(scene);
        // The report is worked out in full while the progress line still stands, and printed once
        // that is gone.
        progress.reset();
        std::cout << report;
        return 0;
    }
    progress.reset();
    std::cout.flush();
    // A second Progress for the writing stage, since the reset above ended the first.
    progress.emplace(::isatty(STDERR_FILENO) == 1, STDERR_FILENO);
    progress->stage("writing " + (c.output == "-" ? std::string("to standard output") : escapedInput(c.output)));
    std::string error;
    const int status = writeCommandOutput(c, scene, error);
    progress.reset();
    if (status != 0)
        std::cerr << "primgen: " << error << "\n";
    return status;
}

} // namespace prim
