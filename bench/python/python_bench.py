"""The Python package and the Blender add-on against the C++ library and Blender's
own operators: a sphere of about a million vertices as numpy arrays (as drawn,
and as the solid), timed against the same mesh made by the library in C++
(bench/peers' mesh_generation), and the solid sphere, torus, cone and cylinder
added to Blender through the add-on against Blender's primitive_uv_sphere_add,
primitive_torus_add, primitive_cone_add and primitive_cylinder_add with as many
vertices, from 20 thousand to a million. Medians over alternating rounds.
Writes the section "Python and Blender" of docs/performance.md (tools/bench
keeps it).

Usage: /usr/bin/python3 bench/python/python_bench.py [--build DIR] [--rounds N] [--most N] [--report FILE]
(DIR: a release build tree with the bench, default build; --most: only the
Blender sizes of at most N vertices, for a quick look)"""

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
TITLE = "## Python and Blender"
# Blender's torus operator takes at most this many segments each way.
BLENDER_TORUS_SEGMENTS = 256


def blender_sizes():
    """Each shape at about 20 thousand to a million vertices: (shape, size, the
    vertices both make, the add-on's operator and arguments, Blender's and its
    arguments, whether Blender's own time grows with the square of its
    vertices). Blender's calls leave their UV map to the bench."""
    sizes = []
    # The add-on's solid sphere of density N has as many vertices as Blender's
    # UV sphere of N segments and N / 2 rings: N (N / 2 - 1) + 2.
    for n in [200, 400, 800, SOLID_DENSITY]:
        sizes.append(("sphere", f"density {n}", n * (n // 2 - 1) + 2, "parametric_sphere_add", {"density": n},
                      "primitive_uv_sphere_add", {"segments": n, "ring_count": n // 2}, n > 200))
    # The solid torus of w wraps and m segments has w m vertices, as Blender's
    # of w major and m minor segments; four times as many round the ring as
    # round the tube, as Blender's default (48 and 12).
    for m in [71, 141, 283, 500]:
        sizes.append(("torus", f"{4 * m} × {m}", 4 * m * m, "parametric_torus_add", {"wraps": 4 * m, "segments": m},
                      "primitive_torus_add", {"major_segments": 4 * m, "minor_segments": m}, False))
    # The solid cone of s segments has s + 2 vertices (the apex, the rim and the
    # cap's centre), the cylinder 2 s + 2, as Blender's cone and cylinder of s
    # vertices with their ends filled by triangle fans.
    for v in [20000, 80000]:
        sizes.append(("cone", f"{v - 2} segments", v, "parametric_cone_add", {"segments": v - 2},
                      "primitive_cone_add", {"vertices": v - 2, "end_fill_type": "TRIFAN"}, v > 20000))
    for v in [20000, 80000, 320000, 1000000]:
        s = v // 2 - 1
        sizes.append(("cylinder", f"{s} segments", v, "parametric_cone_add", {"segments": s, "top_radius": 0.2},
                      "primitive_cylinder_add", {"vertices": s, "end_fill_type": "TRIFAN"}, False))
    return sizes


# Blender's keyword for its UV map, which the add-on's meshes of these shapes have none of.
UV_KEYWORD = {"primitive_uv_sphere_add": "calc_uvs", "primitive_torus_add": "generate_uvs",
              "primitive_cone_add": "calc_uvs", "primitive_cylinder_add": "calc_uvs"}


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


def raise_torus_limit(bpy, most):
    """Blender's torus operator (Python, in its startup scripts) takes at most
    BLENDER_TORUS_SEGMENTS segments each way; its class is registered again with
    that limit raised to `most`, so that its own code makes the larger tori."""
    from bl_operators.add_mesh_torus import AddTorus
    properties = bpy.ops.mesh.primitive_torus_add.get_rna_type().properties
    for name in ("major_segments", "minor_segments"):
        p = properties[name]
        AddTorus.__annotations__[name] = bpy.props.IntProperty(
            name=p.name, description=p.description, min=p.hard_min, max=most, default=p.default)
    bpy.utils.unregister_class(AddTorus)
    bpy.utils.register_class(AddTorus)


def in_blender(rounds, most, out_path, addons):
    """Run inside Blender: the add-on's shapes against Blender's own."""
    sys.path.insert(0, addons)
    import addon_utils
    import bpy

    addon_utils.enable("parametric_primitives", default_set=True, handle_error=None)
    for obj in list(bpy.data.objects):
        bpy.data.objects.remove(obj)
    sizes = [size for size in blender_sizes() if size[2] <= most]
    raise_torus_limit(bpy, max([BLENDER_TORUS_SEGMENTS] + [theirs["major_segments"] for *_, op, theirs, _slow in sizes
                                                            if op == "primitive_torus_add"]))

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
    for shape, size, _vertices, op, kwargs, theirs_op, theirs_kwargs, slow in sizes:
        ours = getattr(bpy.ops.mesh, op)
        theirs = getattr(bpy.ops.mesh, theirs_op)
        plain = dict(theirs_kwargs, **{UV_KEYWORD[theirs_op]: False})
        # Where Blender's own time grows with the square of its vertices it takes
        # minutes: one round there, and Blender's call as it comes only (its UV
        # map a small share there, as the smaller sizes show).
        count = 1 if slow else rounds
        runs = [(ours, kwargs), (theirs, theirs_kwargs)] + ([] if slow else [(theirs, plain)])
        took = [[] for _ in runs]
        for k in range(count):
            order = range(len(runs))
            for i in order if k % 2 == 0 else reversed(order):
                took[i].append(timed(lambda: runs[i][0](**runs[i][1])))
        rows.append({"shape": shape, "size": size, "rounds": count,
                     "runs": [[statistics.median(t[0] for t in these), these[0][1], these[0][2]] for these in took]})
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
        in_blender(int(rest[0]), int(rest[1]), rest[2], rest[3])
        return
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--rounds", type=int, default=11)
    parser.add_argument("--most", type=int, default=1000000)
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
                    str(o.most), result_path, os.path.join(build, "python", "addon")], check=True, env=env,
                   stdout=subprocess.DEVNULL)
    with open(result_path) as f:
        blender = json.load(f)

    when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    text = [TITLE, "",
            f"Measured on {when}, {platform.processor() or platform.machine()}, by "
            "`bench/python/python_bench.py` (not part of `tools/bench`, whose runs keep this section).", "",
            "A sphere made through the Python package as numpy arrays (`primitive_geometry.sphere`, the "
            "arrays views of the library's buffers) against the same mesh made by the C++ library "
            "(`mesh_generation`: `shapeMesh`, and `shapeSolid` for the solid), each made "
            f"{3 * o.rounds} times in one process; medians.", "",
            "| mesh | vertex records | Python | C++ | ratio |", "| --- | ---: | ---: | ---: | ---: |"]
    for label, vertices, p, c in rows:
        text.append(f"| sphere {label} | {vertices} | {p * 1000:.1f} ms | {c * 1000:.1f} ms | {p / c:.2f} |")
    text += ["", f"The solid sphere, torus, cone and cylinder added to Blender {blender['version']} (background, "
             "factory settings) through the add-on (`bpy.ops.mesh.parametric_sphere_add`, `parametric_torus_add`, and "
             "`parametric_cone_add`, the cylinder the cone with its top radius the bottom's: the module's mesh, its "
             "normals as custom split normals, set per vertex where every vertex has one and per face corner where a "
             "crease gives it two, as at the cone's and the cylinder's rims) against Blender's own "
             "`primitive_uv_sphere_add` (N segments, N / 2 rings), `primitive_torus_add`, `primitive_cone_add` and "
             "`primitive_cylinder_add` (their ends filled with triangle fans) with as many vertices, each operator "
             "call timed whole, alternating; a ratio is the add-on's time over Blender's, below 1 the add-on ahead. "
             "Blender's are timed as they come, with the UV map they make by "
             "default, and without it (`calc_uvs` or `generate_uvs` off), as the add-on's meshes of these shapes "
             "have none; its torus makes its UV map in Python, face by face. Blender's torus operator takes at most "
             f"{BLENDER_TORUS_SEGMENTS} segments each way ({BLENDER_TORUS_SEGMENTS ** 2} vertices): the bench "
             "registers its class again with that limit raised, so that its own code makes the larger tori. "
             f"The median of {max(3, o.rounds // 2)} rounds, one round where Blender's own time grows with the "
             "square of its vertex count (its sphere above density 200, its cone above 20 thousand vertices; a "
             "cone of a million would take it hours), and there Blender's as it comes only. At the largest "
             "sizes Blender's sphere leaves a few more vertices than its segments and rings make.", "",
             "| shape | size | vertices (add-on / Blender) | faces (add-on's triangles / Blender's) | add-on "
             "| Blender's | ratio | Blender's without a UV map | ratio |",
             "| --- | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"]
    for r in blender["rows"]:
        ours, theirs = r["runs"][0], r["runs"][1]
        plain = r["runs"][2] if len(r["runs"]) > 2 else None
        text.append(f"| {r['shape']} | {r['size']} | {ours[1]} / {theirs[1]} | {ours[2]} / {theirs[2]} | "
                    f"{ours[0] * 1000:.0f} ms | {theirs[0] * 1000:.0f} ms | {ours[0] / theirs[0]:.3f} | "
                    + (f"{plain[0] * 1000:.0f} ms | {ours[0] / plain[0]:.3f} |" if plain else "— | — |"))
    text.append("")
    replace_section(o.report, "\n".join(text))
    print("\n".join(text))


main()
