"""The Python package and the Blender add-on against the C++ library and Blender's
own sphere: a sphere of about a million vertices as numpy arrays (as drawn, and
as the solid), timed against the same mesh made by the library in C++
(bench/peers' mesh_generation), and the solid added to Blender through the
add-on against bpy.ops.mesh.primitive_uv_sphere_add at about the same vertex
count. Medians over alternating rounds. Writes the section "Python and Blender"
of docs/performance.md (tools/bench keeps it).

Usage: /usr/bin/python3 bench/python/python_bench.py [--build DIR] [--rounds N] [--report FILE]
(DIR: a release build tree with the bench, default build)"""

import argparse
import datetime
import json
import os
import platform
import statistics
import subprocess
import sys
import time

DRAWN_DENSITY = 706    # 2 * 707^2 = 999698 vertices as drawn
SOLID_DENSITY = 1414   # 998286 positions in the solid
# The add-on's solid sphere of density N has as many vertices as Blender's UV
# sphere of N segments and N / 2 rings: N * (N / 2 - 1) + 2.
BLENDER_DENSITIES = [200, 400, 800, SOLID_DENSITY]
TITLE = "## Python and Blender"


def library_seconds(tool, vertices, rounds, solid):
    args = [tool, "sphere", str(vertices), str(rounds)] + (["solid"] if solid else [])
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    values = dict(line.split("\t") for line in out.splitlines())
    return float(values["seconds"]), int(values["vertices"])


def module_seconds(pg, rounds, **kwargs):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        mesh = pg.sphere(**kwargs)
        arrays = (mesh.positions, mesh.normals, mesh.triangles)
        times.append(time.perf_counter() - start)
        vertices = len(arrays[0])
        del mesh, arrays
    return statistics.median(times), vertices


def in_blender(rounds, out_path, addons):
    """Run inside Blender: the add-on's sphere against Blender's UV sphere."""
    sys.path.insert(0, addons)
    import addon_utils
    import bpy

    addon_utils.enable("parametric_primitives", default_set=True, handle_error=None)
    for obj in list(bpy.data.objects):
        bpy.data.objects.remove(obj)

    def timed(add):
        start = time.perf_counter()
        add()
        seconds = time.perf_counter() - start
        obj = bpy.context.active_object
        vertices, faces = len(obj.data.vertices), len(obj.data.polygons)
        data = obj.data
        bpy.data.objects.remove(obj)
        bpy.data.meshes.remove(data)
        return seconds, vertices, faces

    rows = []
    for density in BLENDER_DENSITIES:
        ours, theirs = [], []
        # Blender's UV sphere takes minutes at the larger sizes: one round there.
        count = rounds if density <= 200 else 1
        for k in range(count):
            pair = [lambda: ours.append(timed(lambda: bpy.ops.mesh.parametric_sphere_add(density=density))),
                    lambda: theirs.append(timed(lambda: bpy.ops.mesh.primitive_uv_sphere_add(
                        segments=density, ring_count=density // 2)))]
            for run in pair if k % 2 == 0 else reversed(pair):
                run()
        rows.append({"density": density, "rounds": count,
                     "ours": [statistics.median(t[0] for t in ours), ours[0][1], ours[0][2]],
                     "theirs": [statistics.median(t[0] for t in theirs), theirs[0][1], theirs[0][2]]})
    with open(out_path, "w") as f:
        json.dump({"version": bpy.app.version_string, "rows": rows}, f)


def replace_section(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            old = f.read()
    except FileNotFoundError:
        old = "# Performance\n"
    start = old.find(TITLE + "\n")
    if start < 0:
        new = old.rstrip("\n") + "\n\n" + text
    else:
        end = old.find("\n## ", start + len(TITLE))
        new = old[:start] + text + ("\n" + old[end + 1:] if end >= 0 else "")
    with open(path, "w", encoding="utf-8") as f:
        f.write(new)


def main():
    if "--blender" in sys.argv:
        rest = sys.argv[sys.argv.index("--blender") + 1:]
        in_blender(int(rest[0]), rest[1], rest[2])
        return
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--rounds", type=int, default=11)
    parser.add_argument("--report", default="docs/performance.md")
    o = parser.parse_args()
    build = os.path.abspath(o.build)
    sys.path.insert(0, os.path.join(build, "python"))
    import primitive_geometry as pg

    tool = os.path.join(build, "bench", "mesh_generation")
    rows = []
    for label, kwargs, vertices, solid in [
            ("as drawn, density %d" % DRAWN_DENSITY, {"density": DRAWN_DENSITY, "as_drawn": True},
             2 * (DRAWN_DENSITY + 1) ** 2, False),
            ("solid, density %d" % SOLID_DENSITY, {"density": SOLID_DENSITY}, 2 * (SOLID_DENSITY + 1) ** 2, True)]:
        # Each side repeats the shape in one process, in memory it has used
        # before; three times the rounds, as these are quick and the machine noisy.
        p, records = module_seconds(pg, 3 * o.rounds, **kwargs)
        c, _ = library_seconds(tool, vertices, 3 * o.rounds, solid)
        rows.append((label, records, p, c))

    result_path = os.path.join(build, "python_bench_blender.json")
    env = dict(os.environ, PRIMITIVE_GEOMETRY_PATH=os.path.join(build, "python"))
    subprocess.run(["blender", "-b", "--factory-startup", "-noaudio", "--python-exit-code", "1",
                    "--python", os.path.abspath(__file__), "--", "--blender", str(max(3, o.rounds // 2)),
                    result_path, os.path.join(build, "python", "addon")], check=True, env=env,
                   stdout=subprocess.DEVNULL)
    with open(result_path) as f:
        blender = json.load(f)

    when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    text = [TITLE, "",
            f"Measured on {when}, {platform.processor() or platform.machine()}, by "
            "`bench/python/python_bench.py` (not part of `tools/bench`, whose runs keep this section).", "",
            "A sphere made through the Python package as numpy arrays (`primitive_geometry.sphere`, the "
            "arrays views of the library's buffers) against the same mesh made by the C++ library "
            "(`mesh_generation`: `shapeMesh`, and `solidMesh` for the solid), each made "
            f"{3 * o.rounds} times in one process; medians.", "",
            "| mesh | vertex records | Python | C++ | ratio |", "| --- | ---: | ---: | ---: | ---: |"]
    for label, vertices, p, c in rows:
        text.append(f"| sphere {label} | {vertices} | {p * 1000:.1f} ms | {c * 1000:.1f} ms | {p / c:.2f} |")
    text += ["", f"The solid sphere added to Blender {blender['version']} (background, factory settings) "
             "through the add-on (`bpy.ops.mesh.parametric_sphere_add`: the module's mesh, its normals as "
             "custom split normals) against Blender's own `bpy.ops.mesh.primitive_uv_sphere_add` with as "
             "many vertices (N segments, N / 2 rings), each operator call timed whole, alternating; "
             f"the median of {max(3, o.rounds // 2)} rounds at density 200, one round above (Blender's "
             "own sphere's time grows with the square of its vertex count; at the largest sizes it also "
             "leaves a few more vertices than its segments and rings make).", "",
             "| density | vertices (add-on / Blender) | faces (triangles / Blender's) | add-on | Blender's UV sphere "
             "| ratio |", "| ---: | ---: | ---: | ---: | ---: | ---: |"]
    for r in blender["rows"]:
        ours, theirs = r["ours"], r["theirs"]
        text.append(f"| {r['density']} | {ours[1]} / {theirs[1]} | {ours[2]} / {theirs[2]} | "
                    f"{ours[0] * 1000:.0f} ms | {theirs[0] * 1000:.0f} ms | {ours[0] / theirs[0]:.3f} |")
    text.append("")
    replace_section(o.report, "\n".join(text))
    print("\n".join(text))


main()
