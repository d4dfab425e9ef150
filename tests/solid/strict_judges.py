#!/usr/bin/python3
"""primgen's solids before the strictest judges: CGAL and OpenSCAD.

  strict_judges.py PRIMGEN CGAL_CHECK WORKDIR NAME

NAME: shapes (every shape primgen lists, at its defaults), scene:VIEWER (every
object of the scene), random (a seeded table of random parameters within
`--help`'s ranges, placement included, for every shape) or volumes (the
superquadric families at fine counts against their closed forms) or seen
(shapes once wrong, with what info must call each).

Every object `primgen info` calls closed and does not call "not a solid", written as STL and split into its
objects (solid_tools.py), must be, by cgal_check (CGAL, exact predicates): a
polygon mesh (no edge on three faces, no pinch vertex), closed, outward, with
no face without area, no pair of faces that cross (unless info says
`self-intersecting: yes`, which also leaves out the outward test, and then
CGAL must find some) and the volume info reports, above zero. OpenSCAD
must take its union with a cube across its corner without a warning or an
error, of a volume between the larger of the two and their sum. An object info
calls not closed must not be one CGAL finds closed and outward with a volume
above zero while info gives no reason.

A missing tool prints SKIPPED (CTest's skip mark) and fails when CI is set.
"""

import concurrent.futures
import math
import os
import random
import re
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from solid_tools import info, need, object_files, run, shape_names, skip_or_fail, target_of  # noqa: E402

SEED = 27
CASES_PER_SHAPE = 12

# Shapes whose solids were once wrong, with what info must say of each: a solid
# (judged as every closed object is), not a solid (with its reason), or a solid
# that passes through itself.
SEEN = [
    (["superellipsoid", "--radius", "4.3878,3.823,11.3017", "--ns-exponent", "9.727", "--ew-exponent", "8",
      "--v-range", "-4.07209,2.2110953", "--u-segments", "20", "--v-segments", "5",
      "--translate", "88.45735,-72.41463,13.58411"], "not a solid"),
    (["sq-star", "--width", "0.0028", "--u-segments", "9", "--v-segments", "37",
      "--translate", "-14.38847,12.62156,-0.02893"], "not a solid"),
    (["supertoroid", "--u-segments", "2", "--v-segments", "8"], "not a solid"),
    (["superellipsoid", "--v-segments", "2"], "not a solid"),
    (["sq-cylinder", "--v-segments", "2"], "not a solid"),
    (["torus", "--major-radius", "0"], "not a solid"),
    (["supertoroid", "--outer-radius", "1", "--tube-radius", "1"], "not a solid"),
    (["sq-torus", "--outer-radius", "1", "--tube-radius", "1"], "not a solid"),
    (["torus", "--minor-radius", "1", "--major-radius", "1"], "solid"),
    (["supertoroid", "--outer-radius", "1", "--tube-radius", "0.5"], "solid"),
    (["sq-pinched-torus", "--outer-radius", "1", "--tube-radius", "0.5"], "solid"),
    (["sphere", "--radius", "0.001", "--center", "100,100,100", "--density", "200"], "not a solid"),
    (["sq-cylinder"], "solid"),
    (["torus", "--minor-radius", "0.9", "--major-radius", "0.5"], "self-intersecting"),
    (["supertoroid", "--outer-radius", "1", "--tube-radius", "0.6666667"], "self-intersecting"),
    (["superellipsoid", "--ns-exponent", "0", "--ew-exponent", "8", "--u-segments", "7", "--v-segments", "10"],
     "solid"),
    (["superellipsoid", "--ns-exponent", "10", "--ew-exponent", "10", "--u-segments", "1024",
      "--v-segments", "1024"], "not a solid"),
    (["supertoroid", "--ns-exponent", "1", "--ew-exponent", "4", "--u-segments", "512", "--v-segments", "512"],
     "not a solid"),
    (["band", "--wraps", "4", "--twist", "1", "--major-radius", "1.5"], "self-intersecting"),
    (["band", "--wraps", "3", "--twist", "0.8"], "self-intersecting"),
    (["sq-pineapple-slice", "--v-segments", "3"], "self-intersecting"),
]


def help_options(primgen, shape):
    """--help's options of a shape: [(name, argument, default, range text)]."""
    lines = run([primgen, shape, "--help"]).stdout.splitlines()
    options = []
    for k, line in enumerate(lines[:-1]):
        m = re.match(r"^  --([a-z-]+) (\S+)\s", line)
        d = re.match(r"^\s+default (\S+); (.*)$", lines[k + 1])
        if m and d:
            options.append((m.group(1), m.group(2), d.group(1), d.group(2)))
    return options


def log_uniform(rng, low, high):
    return 10 ** rng.uniform(math.log10(low), math.log10(high))


def random_value(rng, shape, name, argument, default, limits):
    """A value of one option, within its range; None to keep the default."""
    # Turning and fitting keep a solid's topology and are checked on their own
    # (the placement tests); the table draws the shape's own values and its
    # translate and scale.
    if name in ("s-range", "t-range", "textured", "top-cap", "bottom-cap", "rotate", "fit", "up", "unit"):
        return None
    # A formula surface keeps its formulas and joins (a join of points that do
    # not meet is refused), a lathe its profile, a torus knot its p and q (the
    # tube is drawn below as a share of the knot's size).
    if argument in ("EXPR", "R,Y") or name in ("u-join", "v-join", "poles", "p", "q"):
        return None
    bounds = re.search(r"(-?[0-9.]+) to (-?[0-9.]+)", limits)
    low, high = (float(x) for x in bounds.groups()) if bounds else (0.0, 0.0)
    if argument == "N":
        low = int(re.search(r"from (\d+)", limits).group(1))
        most = int(re.search(r"to ([\d,]+)", limits).group(1).replace(",", ""))
        if name == "subdivisions":
            most = min(most, 4)  # an icosphere's vertices grow four times a step
        if low == 0 and rng.random() < 0.2:
            return "0"
        return str(int(round(log_uniform(rng, max(low, 1), min(most, max(low + 1, 40))))))
    if argument.startswith("no|") or "|" in argument and "," not in argument:
        return rng.choice(re.search(r"one of (.*)$", limits).group(1).split(", "))
    if argument == "A,B":
        a, b = (float(x) for x in default.split(","))
        if shape == "wedge" and name == "theta":
            a, b = 0.0, 2 * math.pi
        if abs(abs(b - a) - 2 * math.pi) > 1e-5:
            return None  # a latitude range from pole to pole stays so
        start = rng.uniform(low, high - abs(b - a))  # a full turn from anywhere in the range
        return "%.9g,%.9g" % ((start, start + (b - a)) if b > a else (start + (a - b), start))
    if argument in ("X,Y,Z", "X,Y,Z|F"):
        if low > 0:  # a scale
            return ",".join("%.6g" % log_uniform(rng, max(low, 0.01), min(high, 10)) for _ in range(3))
        return ",".join("%.6g" % rng.uniform(low, high) for _ in range(3))
    if high == 10 and low == 0:  # an exponent
        return "%.4g" % (0.0 if rng.random() < 0.1 else rng.uniform(0, 10))
    if low < 0:
        return "%.4g" % rng.uniform(max(low, -3), min(high, 3))
    if rng.random() < 0.1:
        return "%.4g" % low
    return "%.5g" % log_uniform(rng, max(low, 0.01), min(high, 5))


def random_cases(primgen):
    cases = []
    for shape in shape_names(primgen):
        # A generator a shape, so that a shape added to the catalog leaves the others' cases as they were.
        rng = random.Random("%d %s" % (SEED, shape))
        # The closed shapes: an open one (a plane, a disk, a Mobius strip) is no solid at any value.
        objects, _ = info(primgen, [shape])
        if not objects or objects[0][1].get("closed") != "yes":
            continue
        options = help_options(primgen, shape)
        for k in range(CASES_PER_SHAPE):
            target = [shape]
            values = {}
            for name, argument, default, limits in options:
                value = random_value(rng, shape, name, argument, default, limits)
                if value is not None:
                    values[name] = value
            # A toroid's tube fits inside its outer radius: drawn as a share of it.
            if "tube-radius" in values and "outer-radius" in values:
                values["tube-radius"] = "%.6g" % max(0.001, float(values["outer-radius"]) * rng.uniform(0.05, 1.0))
            # A torus knot's tube as a share of its size, thin enough that the
            # (2, 3) knot's strands pass each other.
            if shape == "torus-knot":
                size = float(values.get("radius", "1"))
                values["tube"] = "%.6g" % max(0.001, size * rng.uniform(0.05, 0.3))
            for name, value in values.items():
                target += ["--" + name, value]
            cases.append(("random_%s_%d" % (shape, k), target))
    return cases


def beta(a, b):
    return math.exp(math.lgamma(a) + math.lgamma(b) - math.lgamma(a + b))


def superellipse_area(e):
    """The area of |x|^(2/e) + |y|^(2/e) <= 1."""
    return e * beta(e / 2, e / 2)


def superellipsoid_volume(a1, a2, a3, ns, ew):
    return 2 * a1 * a2 * a3 * ns * ew * beta(ns / 2 + 1, ns) * beta(ew / 2, ew / 2)


def supertoroid_volume(sx, sy, sz, inner, ns, ew):
    # The cross-section (exponent ew) at distance `inner + cos` from the axis,
    # each horizontal section a superellipse of exponent ns: Pappus' rule over
    # a superellipse of revolution. a_k are 1 / (scale + inner).
    a1, a2, a3 = (1 / (s + inner) for s in (sx, sy, sz))
    return 2 * a1 * a2 * a3 * inner * superellipse_area(ns) * superellipse_area(ew)


# Fine counts, where the polyhedron's volume is within 0.5% of the closed form
# (the union is left out: OpenSCAD joins points as close as these shapes' near
# their sharp corners).
VOLUME_CASES = [
    (["superellipsoid", "--u-segments", "160", "--v-segments", "160"], superellipsoid_volume(1, 1, 1, 1, 1)),
    (["superellipsoid", "--radius", "2,1,0.5", "--ns-exponent", "0.5", "--ew-exponent", "1.5",
      "--u-segments", "160", "--v-segments", "160"], superellipsoid_volume(2, 1, 0.5, 0.5, 1.5)),
    (["superellipsoid", "--ns-exponent", "2", "--ew-exponent", "2", "--u-segments", "160", "--v-segments", "160"],
     superellipsoid_volume(1, 1, 1, 2, 2)),
    (["supertoroid", "--u-segments", "160", "--v-segments", "160"], supertoroid_volume(1, 1, 1, 2, 1, 1)),
    (["supertoroid", "--ns-exponent", "0.5", "--ew-exponent", "1.5",
      "--u-segments", "160", "--v-segments", "160"], supertoroid_volume(1, 1, 1, 2, 0.5, 1.5)),
]


def cgal_reports(cgal_check, files):
    r = run([cgal_check] + files)
    reports = {}
    for line in r.stdout.splitlines():
        path, rest = line.split(": ", 1)
        words = rest.split()
        reports[path] = dict(zip(words[0::2], words[1::2]))
    if r.returncode != 0 or len(reports) != len(files):
        raise SystemExit("cgal_check failed: " + r.stdout + r.stderr)
    return reports


def stl_volume(path):
    """The signed volume of an ASCII STL (OpenSCAD's output)."""
    total, corners = 0.0, []
    for line in open(path):
        words = line.split()
        if words and words[0] == "vertex":
            corners.append([float(x) for x in words[1:4]])
            if len(corners) == 3:
                a, b, c = corners
                total += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                          a[2] * (b[0] * c[1] - b[1] * c[0]))
                corners = []
    return total / 6.0


def openscad_union(path, fields):
    """Faults of OpenSCAD's union of the object with a cube over its largest corner."""
    low = [float(x) for x in fields["bounds"].split(" to ")[0].split()]
    high = [float(x) for x in fields["bounds"].split(" to ")[1].split()]
    # info's bounds are y up, the STL z up (x, y, z -> x, -z, y).
    low, high = [low[0], -high[2], low[1]], [high[0], -low[2], high[1]]
    # About the origin, its largest extent 10.
    centre = [(h + l) / 2 for h, l in zip(high, low)]
    factor = 10.0 / max(max(h - l for h, l in zip(high, low)), 1e-30)
    big = path[:-4] + "_moved.stl"
    moved_stl(path, big, centre, factor)
    low, high = [(x - c) * factor for x, c in zip(low, centre)], [(x - c) * factor for x, c in zip(high, centre)]
    side = max(h - l for h, l in zip(high, low)) / 4
    scad, out = path[:-4] + "_union.scad", path[:-4] + "_union.stl"
    with open(scad, "w") as f:
        f.write('union() { import("%s"); translate([%r, %r, %r]) cube(%r); }\n' %
                (os.path.basename(big), high[0] - side / 2, high[1] - side / 2, high[2] - side / 2, side))
    if os.path.exists(out):
        os.remove(out)
    r = run(["openscad", "-o", out, scad], cwd=os.path.dirname(path))
    said = [line for line in (r.stdout + r.stderr).splitlines() if re.match(r"^(WARNING|ERROR)", line)]
    if r.returncode != 0 or said or not os.path.exists(out):
        return ["openscad union: status %d %s" % (r.returncode, "; ".join(said)[:300])]
    volume, cube = float(fields["volume"]) * factor ** 3, side ** 3
    union = stl_volume(out)
    # OpenSCAD joins points on its own fine grid and writes six digits.
    tolerance = 1e-2 * (volume + cube)
    if not max(volume, cube) - tolerance <= union <= volume + cube + tolerance:
        return ["openscad union volume %.9g, not between %.9g and %.9g" % (union, max(volume, cube), volume + cube)]
    return []


def volume_noise(fields):
    """What summing a volume in double loses where the points lie far from the
    origin: some 1e-16 of the largest coordinate cubed a face."""
    far = max(abs(float(x)) for x in fields["bounds"].replace(" to ", " ").split())
    return int(fields["triangles"]) * 1e-16 * far ** 3


def moved_stl(path, out, centre, factor):
    """The binary STL at path moved by -centre and scaled by `factor` (in
    double, rounded once to float), so that OpenSCAD, which joins points on a
    grid of about 1e-6 and writes six digits, sees a small or far shape's points
    apart. Points apart by a float's step stay apart at the scales used."""
    data = bytearray(open(path, "rb").read())
    count = struct.unpack_from("<I", data, 80)[0]
    for f in range(count):
        at = 84 + 50 * f
        values = struct.unpack_from("<12f", data, at)
        moved = values[:3] + tuple((v - centre[k % 3]) * factor for k, v in enumerate(values[3:]))
        struct.pack_into("<12f", data, at, *moved)
    open(out, "wb").write(data)


def judge(primgen, cgal_check, work, label, target, exact=None, said=None):
    objects, left_out, files = object_files(primgen, work, label, target)
    reports = cgal_reports(cgal_check, files) if files else {}
    faults = []
    for name, fields in objects if said else []:
        told = ("not a solid" if "not a solid" in fields else
                "self-intersecting" if fields.get("self-intersecting") == "yes" else
                "solid" if fields["closed"] == "yes" else "open")
        if told != said:
            faults.append("%s (%s): info says %s, not %s" % (label, " ".join(target), told, said))
        if told == "not a solid":
            r = run([primgen] + target + ["-o", os.path.join(work, label + ".3mf")])
            if r.returncode != 2:
                faults.append("%s (%s): 3MF written (status %d) though info says not a solid" %
                              (label, " ".join(target), r.returncode))
    closed_count = 0
    for (name, fields), path in zip(objects, files):
        c = reports[path]
        where = "%s %s (%s)" % (label, name, " ".join(target))
        if fields["closed"] != "yes" or "not a solid" in fields:
            if (c.get("closed") == "yes" and c.get("outward") == "yes" and float(c["volume"]) > 0 and
                    "not a solid" not in fields):
                faults.append(where + ": CGAL finds a solid where info says not closed, with no reason")
            continue
        closed_count += 1
        # A surface that passes through itself has no one outside to face.
        crosses = fields.get("self-intersecting") == "yes"
        for key, want in (("mesh", "yes"), ("closed", "yes"), ("outward", "yes"), ("degenerate", "0")):
            if c.get(key) != want and not (crosses and key == "outward"):
                faults.append("%s: CGAL %s %s" % (where, key, c.get(key)))
        if c.get("self-intersecting") not in ("0", "-") and not crosses:
            faults.append("%s: CGAL finds %s pairs of faces that cross" % (where, c["self-intersecting"]))
        if c.get("self-intersecting") == "0" and crosses:
            faults.append("%s: info says it passes through itself, CGAL finds no faces that cross" % where)
        if c.get("mesh") != "yes":
            continue
        volume = float(c["volume"])
        if not volume > 0:
            faults.append("%s: CGAL volume %s" % (where, c["volume"]))
        elif not abs(volume - float(fields["volume"])) <= 1e-6 * abs(volume) + volume_noise(fields):
            faults.append("%s: CGAL volume %s, info %s" % (where, c["volume"], fields["volume"]))
        if exact is not None and not abs(volume - exact) <= 5e-3 * exact:
            faults.append("%s: volume %.9g, the closed form %.9g" % (where, volume, exact))
        if not crosses and not faults and exact is None:
            faults += [where + ": " + f for f in openscad_union(path, fields)]
    return label, len(objects), closed_count, faults


def main(argv):
    if len(argv) != 4:
        print(__doc__)
        return 2
    primgen, cgal_check, work, name = argv
    need("openscad")
    if not os.path.exists(cgal_check):
        skip_or_fail("cgal_check was not built (libcgal-dev; tools/test installs it)")
    if name == "shapes":
        cases = [(s, [s], None) for s in shape_names(primgen)]
    elif name == "random":
        cases = [(label, target, None) for label, target in random_cases(primgen)]
    elif name == "seen":
        cases = [("seen_%d" % k, t, None, said) for k, (t, said) in enumerate(SEEN)]
    elif name == "volumes":
        cases = [("volume_%d" % k, t, v) for k, (t, v) in enumerate(VOLUME_CASES)]
    else:
        cases = [(name, target_of(name), None)]
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        results = list(pool.map(lambda c: judge(primgen, cgal_check, work, *c), cases))
    faults = 0
    for label, count, closed, found in results:
        for f in found:
            print("FAULT " + f)
        faults += len(found)
    print("%s: %d cases, %d objects (%d closed), %d faults" %
          (name, len(cases), sum(r[1] for r in results), sum(r[2] for r in results), faults))
    return 1 if faults or not results else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
