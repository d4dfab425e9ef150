#!/usr/bin/python3
"""primgen's solids checked by the outside tools a user would use on them.

  solid_tools.py slicer PRIMGEN WORKDIR NAME   NAME a shape (its defaults),
                                               shapes (every shape primgen lists)
                                               or scene:VIEWER (every object)
  solid_tools.py gcode PRIMGEN WORKDIR SHAPE SCALE [OPTION...]

slicer: the STL primgen writes, split into its objects by the triangle counts
`primgen info` reports, goes through `prusa-slicer --info` (all objects in one
run) and `admesh`. A closed object must be manifold with no open edge and
nothing repaired or reversed, its volume where the shape has a closed form
within the polyhedral bound of it; admesh must find nothing to fix. An open
object must have the open edges `primgen info` counts and nothing reversed.
gcode: the shape, scaled to printable size, sliced to G-code with extrusions.
  solid_tools.py bed PRIMGEN WORKDIR
bed: shapes in 3MF and STL (z up) have the sizes PrusaSlicer reports that
their options ask for, rings lying flat and the cone standing.

A missing tool prints SKIPPED (CTest's skip mark) and fails when CI is set.
"""

import math
import os
import re
import shutil
import struct
import subprocess
import sys

PI = math.pi


def skip_or_fail(why):
    if os.environ.get("CI"):
        print("MISSING: %s (CI is set: the check must run)" % why)
        sys.exit(1)
    print("SKIPPED: " + why)
    sys.exit(0)


def need(*tools):
    for t in tools:
        if shutil.which(t) is None:
            skip_or_fail(t + " is not installed (tools/test installs it)")


def run(args, **kw):
    # Tools may print bytes of the file's header or of their own memory that are
    # not text (admesh prints the 80-byte header as a C string).
    return subprocess.run(args, capture_output=True, text=True, errors="replace", **kw)


def info(primgen, target):
    """primgen info: a list of (name, {field: value}), and the objects left out."""
    r = run([primgen, "info"] + target)
    if r.returncode != 0:
        raise SystemExit("primgen info failed: " + r.stderr)
    objects, left_out = [], None
    for line in r.stdout.splitlines():
        if line.startswith("object "):
            objects.append((line[7:], {}))
        elif line.startswith("  "):
            key, value = line.strip().split(": ", 1)
            objects[-1][1][key] = value
        elif line.startswith("objects left out"):
            left_out = int(line.split(": ")[1].split()[0])
    return objects, left_out


def split_stl(path, counts, folder, names):
    """The binary STL at path as one file per object, by triangle counts."""
    data = open(path, "rb").read()
    total = struct.unpack_from("<I", data, 80)[0]
    if total != sum(counts) or len(data) != 84 + 50 * total:
        raise SystemExit("%s: %d facets, primgen info counts %d" % (path, total, sum(counts)))
    files, at = [], 84
    for name, n in zip(names, counts):
        f = os.path.join(folder, name + ".stl")
        with open(f, "wb") as out:
            out.write(b"primgen object".ljust(80, b" ") + struct.pack("<I", n) + data[at:at + 50 * n])
        files.append(f)
        at += 50 * n
    return files


def prusa_info(files):
    """prusa-slicer --info on every file at once: {file name: {key: value}}."""
    r = run(["prusa-slicer", "--info"] + files)
    if r.returncode != 0:
        raise SystemExit("prusa-slicer --info failed: " + r.stderr[-2000:])
    result, current = {}, None
    for line in r.stdout.splitlines():
        m = re.match(r"^\[(.*)\]$", line)
        if m:
            current = result.setdefault(m.group(1), {})
        elif current is not None and re.match(r"^[a-z_]+ = ", line):
            key, value = line.split(" = ", 1)
            current[key] = value.strip()
    return result


def admesh_stats(path):
    r = run(["admesh", path])
    if r.returncode != 0:
        raise SystemExit("admesh failed on " + path + ": " + r.stderr)
    stats = {}
    for line in r.stdout.splitlines():
        m = re.match(r"^(Number of parts|Degenerate facets|Edges fixed|Facets removed|Facets added|"
                     r"Facets reversed|Backwards edges)\s*:\s*(\d+)", line)
        if m:
            stats[m.group(1)] = int(m.group(2))
    return stats


def exact_volumes():
    """Closed forms with the polyhedral bound of each default shape: (exact, lower)."""
    def inscribed(exact, step, power):
        return exact, exact * math.cos(step) ** power
    sphere = 4.0 / 3.0 * PI
    cone_m = 100
    cone = PI * 0.2 * 0.2 * 1.2 / 3.0 * cone_m / (2 * PI) * math.sin(2 * PI / cone_m)
    table = {
        "sphere": inscribed(sphere, 2 * PI / 100, 3),
        "torus": inscribed(2 * PI * PI * 1.8 * 0.1 * 0.1, 2 * PI / 50, 3),
        # The polygonal cone's volume is exact: its round one times m sin(2 pi/m) / (2 pi).
        "cone": (cone, cone * (1 - 1e-5)),
        "superellipsoid": inscribed(sphere, 2 * PI / 8, 3),
        "sq-sphere": inscribed(sphere, 2 * PI / 8, 3),
    }
    # The standard primitives: the box and the Platonic solids exact (by their
    # edge for circumradius 1), the icosphere of 1280 faces inscribed in its
    # sphere (its edges some 8 degrees apart).
    r5 = math.sqrt(5.0)
    exact = {
        "box": 1.0,
        "tetrahedron": (4 / math.sqrt(6.0)) ** 3 / (6 * math.sqrt(2.0)),
        "cube": (2 / math.sqrt(3.0)) ** 3,
        "octahedron": math.sqrt(2.0) ** 3 * math.sqrt(2.0) / 3,
        "dodecahedron": (4 / (math.sqrt(3.0) * (1 + r5))) ** 3 * (15 + 7 * r5) / 4,
        "icosahedron": (4 / math.sqrt(10 + 2 * r5)) ** 3 * 5 * (3 + r5) / 12,
    }
    for name, v in exact.items():
        table[name] = (v, v * (1 - 2e-6))
    table["icosphere"] = inscribed(sphere, 2 * PI / 45, 3)
    # The formula surface's default, a torus of radii 1 and 0.4 in 64 x 32 steps.
    table["parametric"] = inscribed(2 * PI * PI * 0.16, 2 * PI / 32, 3)
    # globeview's four spheres, radii 0.9, 1, 0.6 and 1.1 at density 100.
    for k, r in enumerate([0.9, 1.0, 0.6, 1.1]):
        table["globeview_%d" % (k + 1)] = inscribed(sphere * r ** 3, 2 * PI / 100, 3)
    return table


# Closed shapes away from their defaults: the fewest and many segments, a
# density the sphere's kept cover does not divide evenly, exponents at 0
# (sharp edges, seams that open), 0.2 and high, radii that almost close the hole.
PARAMETER_TABLE = [
    ("sphere", "--density", "4"),
    ("sphere", "--density", "7"),
    ("sphere", "--density", "33", "--radius", "0.01"),
    ("cone", "--segments", "3"),
    ("cone", "--segments", "3000"),
    ("cone", "--top-radius", "0.3", "--bottom-radius", "0.3", "--segments", "17"),
    ("torus", "--wraps", "3", "--segments", "3"),
    ("torus", "--wraps", "40", "--segments", "24", "--minor-radius", "0.7", "--major-radius", "0.8"),
    ("band", "--twist", "0", "--wraps", "6"),
    # Horn tori: the sheets that meet at the centre split, one point a sheet.
    ("torus", "--minor-radius", "1", "--major-radius", "1"),
    ("sq-pinched-torus", "--outer-radius", "1", "--tube-radius", "0.5"),
    ("wedge", "--theta", "0,6.2831853", "--density", "9"),
    ("superellipsoid", "--ns-exponent", "0", "--ew-exponent", "0"),
    ("superellipsoid", "--ns-exponent", "10", "--ew-exponent", "10", "--u-segments", "12", "--v-segments", "12"),
    ("superellipsoid", "--u-segments", "2", "--v-segments", "3"),
    ("supertoroid", "--ns-exponent", "0.2", "--ew-exponent", "0.2", "--u-segments", "32", "--v-segments", "32"),
    ("supertoroid", "--tube-radius", "0.95", "--u-segments", "5", "--v-segments", "7"),
    ("sq-round-cube", "--u-segments", "32", "--v-segments", "32"),
    ("sq-square-torus", "--u-segments", "32", "--v-segments", "32"),
    ("sq-star", "--u-segments", "4", "--v-segments", "4"),
    ("sq-cylinder", "--u-segments", "16", "--v-segments", "24"),
    ("sq-pillow", "--u-segments", "3", "--v-segments", "5"),
    ("sq-pineapple-slice", "--u-segments", "24", "--v-segments", "40"),
    # The standard primitives at their extremes.
    ("box", "--width", "0.001", "--height", "100", "--depth", "3", "--width-segments", "5", "--depth-segments", "40"),
    ("cylinder", "--radial-segments", "3", "--height-segments", "7"),
    ("cylinder", "--radius-top", "0", "--radial-segments", "2000"),
    ("cylinder", "--radius-bottom", "0", "--radius-top", "0.01", "--height", "50"),
    ("capsule", "--length", "0", "--cap-segments", "1", "--radial-segments", "3"),
    ("capsule", "--radius", "0.01", "--length", "80", "--cap-segments", "30", "--height-segments", "50"),
    ("icosphere", "--subdivisions", "0"),
    ("icosphere", "--subdivisions", "6", "--radius", "0.05"),
    ("tetrahedron", "--detail", "9"),
    ("cube", "--detail", "4"),
    ("dodecahedron", "--radius", "100"),
    ("octahedron", "--detail", "1"),
    ("torus-knot", "--p", "3", "--q", "7", "--tube", "0.1", "--tubular-segments", "600", "--radial-segments", "3"),
    ("torus-knot", "--tubular-segments", "40", "--radial-segments", "40"),
    ("lathe", "--points", "0,0 1,0 1,1 0.1,1.2 0.1,3 0,3", "--segments", "3"),
    ("lathe", "--points", "0,2 0.5,1 0,0", "--segments", "500"),
    ("icosahedron", "--detail", "3", "--radius", "0.01"),
    ("dodecahedron", "--detail", "6"),
    ("tetrahedron", "--radius", "0.001"),
    ("box", "--width-segments", "30", "--height-segments", "1", "--depth-segments", "7", "--depth", "0.001"),
    ("capsule", "--cap-segments", "60", "--radial-segments", "200", "--length", "0.001"),
    ("torus-knot", "--p", "5", "--q", "2", "--tube", "0.08", "--tubular-segments", "300"),
    ("torus-knot", "--p", "1", "--q", "1", "--radial-segments", "3", "--tubular-segments", "3"),
    # A profile of sharp corners and gentle bends (its corners made twice, as edges).
    ("lathe", "--points", "0,0 1,0 1,0.2 0.3,0.4 0.32,1 0.3,1.5 0.6,1.7 0.5,1.8 0,1.9", "--segments", "64"),
    ("parametric", "--u-segments", "3", "--v-segments", "3"),
    # Open where the sweep is short: its open edges as primgen counts them.
    ("cylinder", "--theta-length", "3", "--radial-segments", "5"),
    ("parametric", "--x", "sin(u)*cos(v)", "--y", "cos(u)", "--z", "sin(u)*sin(v)", "--u-range", "0,3.14159265",
     "--u-join", "none", "--poles", "both", "--u-segments", "3", "--v-segments", "3"),
    # An open coil, its front (du x dv) outward.
    ("parametric", "--x", "(1 + 0.25*cos(v))*cos(u)", "--y", "-0.25*sin(v) + 0.2*u", "--z", "(1 + 0.25*cos(v))*sin(u)",
     "--u-join", "none", "--poles", "none", "--u-segments", "200"),
]


def is_flat(fields):
    """An open object whose bounds have no depth along some axis."""
    b = [float(x) for x in fields["bounds"].replace("to", " ").split()]
    return fields["closed"] != "yes" and any(b[k] == b[k + 3] for k in range(3))


def target_of(name):
    return ["scene", name[6:]] if name.startswith("scene:") else [name]


def object_files(primgen, work, name, target):
    """primgen info of the target and its STL, one file per object in a fresh
    folder: (objects, left out, files)."""
    folder = os.path.join(work, name.replace(":", "_"))
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    objects, left_out = info(primgen, target)
    if not objects:
        return objects, left_out, []
    whole = os.path.join(folder, "whole.stl")
    r = run([primgen] + target + ["-o", whole])
    if r.returncode != 0:
        raise SystemExit("primgen failed: " + r.stderr)
    names = [o[0] for o in objects]
    return objects, left_out, split_stl(whole, [int(o[1]["triangles"]) for o in objects], folder, names)


def slicer(primgen, work, name, target=None):
    need("prusa-slicer", "admesh")
    if target is None:
        target = target_of(name)
    objects, left_out, files = object_files(primgen, work, name, target)
    # A flat open surface (a plane, a disk) is no model to PrusaSlicer, which
    # refuses to load it: admesh alone checks its faces.
    flat = {path for (oname, fields), path in zip(objects, files) if is_flat(fields)}
    report = prusa_info([f for f in files if f not in flat]) if len(flat) < len(files) else {}
    # The closed forms hold for the shapes and scenes as they are by default.
    volumes = exact_volumes() if len(target) <= 2 else {}
    faults = []
    closed_count = 0
    for (oname, fields), path in zip(objects, files):
        if path in flat:
            # admesh takes a binary STL of fewer than three facets for an empty
            # ASCII one, and turns an open sheet's facets its own way: its
            # neighbours' windings are what it checks here.
            if int(fields["triangles"]) < 3:
                print("%s: %s triangles, too few for admesh" % (oname, fields["triangles"]))
                continue
            a = admesh_stats(path)
            for key in ("Degenerate facets", "Backwards edges"):
                if a.get(key) != 0:
                    faults.append("%s: admesh %s: %s" % (oname, key, a.get(key)))
            if a.get("Number of parts") != 1:
                faults.append("%s: admesh finds %s parts" % (oname, a.get("Number of parts")))
            continue
        p = report.get(os.path.basename(path))
        if p is None:
            faults.append(oname + ": prusa-slicer gave no report")
            continue
        if fields["closed"] == "yes":
            closed_count += 1
            for key in ("open_edges", "edges_fixed", "facets_removed", "facets_added", "facets_reversed",
                        "backwards_edges", "degenerate_facets"):
                if p.get(key, "0") != "0":
                    faults.append("%s: prusa-slicer %s = %s" % (oname, key, p[key]))
            if p.get("manifold") != "yes":
                faults.append("%s: prusa-slicer manifold = %s" % (oname, p.get("manifold")))
            if p.get("number_of_facets") != fields["triangles"]:
                faults.append("%s: prusa-slicer %s facets, primgen info %s" % (oname, p.get("number_of_facets"),
                                                                                fields["triangles"]))
            volume = float(p.get("volume", "nan"))
            # prusa-slicer sums in single precision about its first facet's
            # corner (which way the faces are listed moves its sum by some
            # 1e-5 of the volume) and prints six digits.
            if not abs(volume - float(fields["volume"])) <= 2e-6 + 3e-5 * abs(volume):
                faults.append("%s: prusa-slicer volume %s, primgen info %s" % (oname, volume, fields["volume"]))
            if oname in volumes:
                exact, lower = volumes[oname]
                if not (lower - 1e-6 <= volume <= exact + 1e-6):
                    faults.append("%s: volume %.6f outside [%.6f, %.6f]" % (oname, volume, lower, exact))
            a = admesh_stats(path)
            for key in ("Degenerate facets", "Edges fixed", "Facets removed", "Facets added", "Facets reversed",
                        "Backwards edges"):
                if a.get(key) != 0:
                    faults.append("%s: admesh %s: %s" % (oname, key, a.get(key)))
            if a.get("Number of parts") != 1:
                faults.append("%s: admesh finds %s parts" % (oname, a.get("Number of parts")))
        else:
            # A one-sided surface (a Mobius strip) has edges no winding agrees
            # across: PrusaSlicer counts each as two open edges and turns facets
            # trying to orient it.
            one_sided = int(fields.get("misoriented edges", "0"))
            expected = int(fields["boundary edges"]) + 2 * one_sided
            if p.get("open_edges") != str(expected):
                faults.append("%s: prusa-slicer open_edges = %s, primgen info boundary edges %s" %
                              (oname, p.get("open_edges"), fields["boundary edges"]))
            if not one_sided and p.get("facets_reversed", "0") != "0":
                faults.append("%s: prusa-slicer facets_reversed = %s" % (oname, p["facets_reversed"]))
    print("%s: %d objects (%d closed), %d left out" % (name, len(objects), closed_count, left_out))
    for f in faults:
        print("FAULT " + f)
    if not objects:
        faults.append("no objects")
    return 1 if faults else 0


def gcode(primgen, work, shape, scale, options):
    need("prusa-slicer")
    os.makedirs(work, exist_ok=True)
    stl = os.path.join(work, shape + "_print.stl")
    out = os.path.join(work, shape + ".gcode")
    r = run([primgen, shape] + options + ["-o", stl])
    if r.returncode != 0:
        raise SystemExit("primgen failed: " + r.stderr)
    if os.path.exists(out):
        os.remove(out)
    r = run(["prusa-slicer", "--export-gcode", "--scale", scale, "--center", "100,100", "-o", out, stl])
    if r.returncode != 0 or not os.path.exists(out):
        print("FAULT prusa-slicer could not slice %s: %s" % (shape, (r.stdout + r.stderr)[-2000:]))
        return 1
    extrusions = sum(1 for line in open(out) if re.match(r"^G1 .*X.*E[0-9.]+", line))
    layers = sum(1 for line in open(out) if line.startswith(";LAYER_CHANGE"))
    print("%s: %d layers, %d extruding moves" % (shape, layers, extrusions))
    if layers < 10 or extrusions < 100:
        print("FAULT too little G-code for " + shape)
        return 1
    return 0


# What stands on a slicer's bed, by PrusaSlicer's reported size (mm), in 3MF and
# STL alike: [primgen arguments], (size x, y, z). Rings lie flat, the cone
# stands on its axis, sizes are as asked, --rotate and --fit place the shape.
BED_CASES = [
    (["torus", "--minor-radius", "5", "--major-radius", "20", "--wraps", "64", "--segments", "64"],
     (50, 50, 10)),
    (["torus", "--minor-radius", "5", "--major-radius", "20", "--wraps", "64", "--segments", "64",
      "--rotate", "90,0,0"], (50, 10, 50)),
    (["supertoroid", "--outer-radius", "20", "--tube-radius", "5", "--u-segments", "64", "--v-segments", "64"],
     (40, 40, 10)),
    (["sq-torus", "--outer-radius", "20", "--tube-radius", "4", "--u-segments", "64", "--v-segments", "64"],
     (40, 40, 8)),
    (["sq-round-cube", "--width", "40"], (40, 40, 40)),
    # The radius is the shape's x, y (up) and z: the file's x, z and y.
    (["superellipsoid", "--radius", "10,5,15", "--u-segments", "64", "--v-segments", "64"], (20, 30, 10)),
    (["cone", "--top", "0,30,0", "--bottom", "0,0,0", "--top-radius", "0", "--bottom-radius", "10",
      "--segments", "64"], (20, 20, 30)),
    (["sphere", "--density", "64", "--fit", "100"], (100, 100, 100)),
    (["scene", "ringview", "--fit", "100"], None),  # its largest size is 100 (STL: all objects as one)
]


def bed(primgen, work):
    need("prusa-slicer")
    os.makedirs(work, exist_ok=True)
    files, expected = [], {}
    for k, (args, size) in enumerate(BED_CASES):
        for ext in ("3mf", "stl") if size else ("stl",):
            path = os.path.join(work, "bed_%d.%s" % (k, ext))
            r = run([primgen] + args + ["-o", path])
            if r.returncode != 0:
                raise SystemExit("primgen failed: " + r.stderr)
            files.append(path)
            expected[os.path.basename(path)] = (args, size)
    report = prusa_info(files)
    faults = []
    for name, (args, size) in expected.items():
        p = report.get(name)
        if p is None:
            faults.append("%s: prusa-slicer gave no report" % name)
            continue
        got = [float(p["size_" + a]) for a in "xyz"]
        want = size or (got[0], got[1], got[2])
        if size is None and abs(max(got) - 100) > 0.01:
            faults.append("%s (%s): largest size %s, not 100" % (name, " ".join(args), max(got)))
        for axis, g, w in zip("xyz", got, want):
            # A mesh falls short of its surface by at most 0.2% at 64 segments.
            if not (w * 0.998 - 1e-3 <= g <= w + 1e-3):
                faults.append("%s (%s): size_%s = %s, not %s" % (name, " ".join(args), axis, g, w))
    for f in faults:
        print("FAULT " + f)
    print("%d files on the bed, %d faults" % (len(files), len(faults)))
    return 1 if faults else 0


def shape_names(primgen):
    out = run([primgen, "list"]).stdout
    return [line.split()[0] for line in out.splitlines() if line.startswith("  ") and line.split()[0] != "scene"]


def main(argv):
    if len(argv) >= 4 and argv[0] == "slicer" and argv[3] == "table":
        results = [slicer(argv[1], argv[2], "table_%d" % k, list(case)) for k, case in enumerate(PARAMETER_TABLE)]
        return 1 if any(results) else 0
    if len(argv) >= 4 and argv[0] == "slicer":
        names = shape_names(argv[1]) if argv[3] == "shapes" else [argv[3]]
        results = [slicer(argv[1], argv[2], name) for name in names]
        return 1 if any(results) or not names else 0
    if len(argv) == 3 and argv[0] == "bed":
        return bed(argv[1], argv[2])
    if len(argv) >= 5 and argv[0] == "gcode":
        return gcode(argv[1], argv[2], argv[3], argv[4], argv[5:])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
