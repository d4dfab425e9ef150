"""The add-on in a background Blender: enabled by name, every shape added through
its operator with a parameter changed, its counts against the module's report,
no non-manifold or boundary edge where the shape is closed, the mesh valid, the
UV map and the normals as the module has them; a cone whose apex meets 200000
faces; values that make no faces, no number or more than Blender's memory
refused with a message; a scene with its materials, each object's origin at its
centre; the placement by Blender's Location and Scale; an object made again
with changed values; the add-on disabled again.
blender -b --factory-startup --python blender_addon_check.py -- ADDON_FOLDER MODULE_FOLDER
(the installed folders: the add-on finds the module itself)"""

import os
import sys

addons, modules = sys.argv[sys.argv.index("--") + 1:][:2]
sys.path.insert(0, addons)

import addon_utils  # noqa: E402
import bmesh  # noqa: E402
import bpy  # noqa: E402
import numpy as np  # noqa: E402

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


addon_utils.enable("parametric_primitives", default_set=True, handle_error=None)
check(addon_utils.check("parametric_primitives")[1], "the add-on is enabled")
import primitive_geometry as pg  # noqa: E402

check(os.path.samefile(os.path.dirname(pg.__file__), os.path.join(modules, "primitive_geometry")),
      f"the module found is {pg.__file__}")
menu = bpy.types.VIEW3D_MT_mesh_parametric_primitives
check(menu.bl_label == "Parametric primitives", "the menu")


def changed(shape):
    """One changed parameter: the first count a little above its least."""
    field = next(f for f in pg.fields(shape) if f["kind"] == "count")
    return {field["keyword"]: int(field["min"]) + 3}


def loop_array(data, attribute, width, layer=None):
    values = np.empty(len(data.loops) * width, np.float32)
    (layer or data.loops).foreach_get(attribute, values)
    return values.reshape(-1, width)


def check_normals(data, mesh, what):
    """Each face corner's split normal is the module's normal of its record,
    turned to z up (a crease keeps its two normals), on smooth faces."""
    data.calc_normals_split()
    normals = loop_array(data, "normal", 3)
    sent = mesh.normals[mesh.triangles.ravel()].astype(np.float64)[:, [0, 2, 1]] * [1, -1, 1]
    lengths = np.linalg.norm(sent, axis=1)
    usable = np.isfinite(lengths) & (lengths > 0)
    unit = sent[usable] / lengths[usable, None]
    # Blender keeps custom normals to about 1e-3.
    worst = np.abs(normals[usable] - unit).max()
    check(worst < 4e-3, f"{what}: the split normals differ from the module's by {worst}")
    smooth = np.empty(len(data.polygons), bool)
    data.polygons.foreach_get("use_smooth", smooth)
    check(smooth.all(), f"{what}: faces not smooth")


for shape in pg.shapes():
    ident = shape.replace("-", "_")
    kwargs = changed(shape)
    operator = getattr(bpy.ops.mesh, f"parametric_{ident}_add")
    check(operator(**kwargs) == {"FINISHED"}, f"{shape}: the operator runs")
    obj = bpy.context.active_object
    data = obj.data
    mesh = getattr(pg, ident)(**kwargs)
    info = mesh.info()
    what = f"{shape} {kwargs}"
    check(obj.name.startswith(shape), f"{what}: object named {obj.name}")
    check(len(data.vertices) == info["vertices"], f"{what}: {len(data.vertices)} vertices, report {info['vertices']}")
    check(len(data.polygons) == info["triangles"], f"{what}: {len(data.polygons)} faces, report {info['triangles']}")
    check(not data.validate(verbose=False), f"{what}: Blender found the mesh invalid")
    bm = bmesh.new()
    bm.from_mesh(data)
    bad = sum(1 for e in bm.edges if not e.is_manifold)
    boundary = sum(1 for e in bm.edges if e.is_boundary)
    bm.free()
    if info["closed"]:
        check(bad == 0 and boundary == 0, f"{what}: closed, but {bad} non-manifold edges, {boundary} boundary")
    else:
        check(boundary == info["boundary_edges"], f"{what}: {boundary} boundary edges, report {info['boundary_edges']}")
    corners = mesh.triangles.ravel()
    if mesh.tex_coords is None:
        check(len(data.uv_layers) == 0, f"{what}: a UV map without texture coordinates")
    else:
        check(data.uv_layers.active is not None and data.uv_layers.active.name == "UVMap", f"{what}: no UV map")
        uv = loop_array(data, "uv", 2, data.uv_layers.active.data)
        check(np.array_equal(uv, mesh.tex_coords[corners]), f"{what}: the UV map differs from the module's")
    check_normals(data, mesh, what)
    points = np.empty(len(data.vertices) * 3, np.float32)
    data.vertices.foreach_get("co", points)
    held = mesh.positions[:len(data.vertices)]
    check(np.array_equal(points.reshape(-1, 3), np.stack([held[:, 0], -held[:, 2], held[:, 1]], axis=1)),
          f"{what}: the vertices are not the module's positions turned to z up")

# A formula surface's expressions and a lathe's profile are typed as text: the
# object is what the module makes of the same text, a closed one a solid in
# Blender too; a fault is refused with the module's words, and nothing added.
for what, operator, kwargs, made in [
    ("sphere by its poles", bpy.ops.mesh.parametric_parametric_add,
     dict(x="2*sin(u)*cos(v)", y="2*cos(u)", z="2*sin(u)*sin(v)", u_range=(0.0, 3.14159265), u_join="none", poles="both"),
     lambda: pg.parametric(x="2*sin(u)*cos(v)", y="2*cos(u)", z="2*sin(u)*sin(v)", u_range=(0.0, 3.14159265),
                           u_join="none", poles="both")),
    ("Klein bottle", bpy.ops.mesh.parametric_parametric_add,
     dict(x="(2 + cos(u/2)*sin(v) - sin(u/2)*sin(2*v))*cos(u)", y="(2 + cos(u/2)*sin(v) - sin(u/2)*sin(2*v))*sin(u)",
          z="sin(u/2)*sin(v) + cos(u/2)*sin(2*v)", u_join="twisted"),
     lambda: pg.parametric(x="(2 + cos(u/2)*sin(v) - sin(u/2)*sin(2*v))*cos(u)",
                           y="(2 + cos(u/2)*sin(v) - sin(u/2)*sin(2*v))*sin(u)",
                           z="sin(u/2)*sin(v) + cos(u/2)*sin(2*v)", u_join="twisted")),
    ("lathe of a cup", bpy.ops.mesh.parametric_lathe_add, dict(points="0,0 1,0 1.2,1.5 1.1,1.5 0.9,0.1 0,0.1"),
     lambda: pg.lathe(points=[(0, 0), (1, 0), (1.2, 1.5), (1.1, 1.5), (0.9, 0.1), (0, 0.1)])),
]:
    check(operator(**kwargs) == {"FINISHED"}, f"{what}: the operator runs")
    data = bpy.context.active_object.data
    info = made().info()
    check(len(data.vertices) == info["vertices"] and len(data.polygons) == info["triangles"],
          f"{what}: {len(data.vertices)} vertices and {len(data.polygons)} faces, the module's "
          f"{info['vertices']} and {info['triangles']}")
    bm = bmesh.new()
    bm.from_mesh(data)
    bad = sum(1 for e in bm.edges if not e.is_manifold or e.is_boundary)
    bm.free()
    check(bad == 0, f"{what}: {bad} edges not on two faces")
for what, call, says in [
    ("formula that does not parse", lambda: bpy.ops.mesh.parametric_parametric_add(y="2*sin(u"),
     "y '2*sin(u' at its end: Missing parenthesis"),
    ("formula with a NaN point", lambda: bpy.ops.mesh.parametric_parametric_add(x="sqrt(u - 1)"),
     "x is NaN at (u, v) = (0, 0)"),
    ("profile of one point", lambda: bpy.ops.mesh.parametric_lathe_add(points="0,1"), "two points R,Y or more"),
]:
    before = len(bpy.data.objects)
    try:
        call()
        refused = ""
    except RuntimeError as e:
        refused = str(e)
    check(says in refused and len(bpy.data.objects) == before, f"{what}: {refused or 'added'}")

# A value as typed: Blender holds 0.3 as a float, the module is given 0.3; a
# range's end, which the float passes by a rounding, is still taken.
bpy.ops.mesh.parametric_sphere_add(radius=0.3, density=8)
points = np.empty(len(bpy.context.active_object.data.vertices) * 3, np.float32)
bpy.context.active_object.data.vertices.foreach_get("co", points)
typed = pg.sphere(radius=0.3, density=8).positions
check(np.array_equal(points.reshape(-1, 3), np.stack([typed[:, 0], -typed[:, 2], typed[:, 1]], axis=1)),
      "sphere of radius 0.3: not the module's sphere of radius 0.3")
limit = next(f for f in pg.fields("wedge") if f["keyword"] == "theta")["max"]
check(bpy.ops.mesh.parametric_wedge_add(theta=(0.0, limit), density=6) == {"FINISHED"}, "wedge to its range's end")

# A vertex where more faces meet than Blender's split normals take in one fan
# (a cone's apex and its cap's centre, of 200000 segments each; Blender 3.4
# runs out of stack there) is added, and keeps the module's normals.
check(bpy.ops.mesh.parametric_cone_add(segments=200000) == {"FINISHED"}, "cone of 200000 segments: the operator runs")
data = bpy.context.active_object.data
mesh = pg.cone(segments=200000)
check(len(data.polygons) == mesh.triangle_count, "cone of 200000 segments: its faces")
check_normals(data, mesh, "cone of 200000 segments")

# The faces exactly as drawn, one vertex per vertex sent.
bpy.ops.mesh.parametric_torus_add(wraps=6, segments=4, solid=False)
drawn = pg.torus(wraps=6, segments=4, as_drawn=True)
check(len(bpy.context.active_object.data.vertices) == drawn.vertex_count, "torus as drawn: its vertices")

# A value the module refuses is reported, and nothing is added.
before = len(bpy.data.objects)
try:
    bpy.ops.mesh.parametric_torus_add(wraps=10000, segments=10000)
    refused = ""
except RuntimeError as e:
    refused = str(e)
check("more than the limit" in refused and len(bpy.data.objects) == before, "torus over the vertex limit refused")

# Values that make no mesh Blender should get are reported, and nothing is
# added: a real that is not a number, values that make no faces, and a mesh of
# more vertices than the memory left (an address space limit of 1 GB above
# what Blender holds now: a torus of four million vertices needs about 3 GB).
import resource  # noqa: E402

with open("/proc/self/statm") as f:
    held = int(f.read().split()[0]) * resource.getpagesize()
unlimited = resource.getrlimit(resource.RLIMIT_AS)
for what, call, says, limit in [
    ("torus of minor radius nan", lambda: bpy.ops.mesh.parametric_torus_add(minor_radius=float("nan")),
     "minor_radius must be a number, not nan", None),
    ("wedge of no width", lambda: bpy.ops.mesh.parametric_wedge_add(theta=(1.0, 1.0), solid=False),
     "wedge: these values make no faces; nothing added", None),
    ("torus of four million vertices in 1 GB", lambda: bpy.ops.mesh.parametric_torus_add(wraps=4000, segments=1000),
     "4000000 vertices and 8000000 faces need about 2.8 GB in Blender, more than the", held + (1 << 30)),
]:
    before = len(bpy.data.objects)
    if limit:
        resource.setrlimit(resource.RLIMIT_AS, (limit, unlimited[1]))
    try:
        call()
        refused = ""
    except RuntimeError as e:
        refused = str(e)
    finally:
        resource.setrlimit(resource.RLIMIT_AS, unlimited)
    check(says in refused and len(bpy.data.objects) == before, f"{what}: {refused or 'added'}")

# A scene: each object under its name, in its colour.
before = set(bpy.data.objects.keys())
check(bpy.ops.mesh.parametric_scene_add(viewer="conicview") == {"FINISHED"}, "scene: the operator runs")
scene = pg.scene("conicview")
added = sorted(set(bpy.data.objects.keys()) - before)
check(added == sorted(m.name for m in scene.objects), f"scene: objects {added}")
for mesh in scene.objects:
    obj = bpy.data.objects[mesh.name]
    colour = tuple(obj.data.materials[0].diffuse_color)
    check(np.allclose(colour, mesh.color), f"scene {mesh.name}: colour {colour}, not {mesh.color}")
    check(len(obj.data.polygons) == mesh.triangle_count, f"scene {mesh.name}: faces")

    # Its origin at its own centre, and where the module puts it.
    points = np.array([v.co for v in obj.data.vertices])
    size = np.ptp(points, axis=0).max()
    check(np.abs((points.min(axis=0) + points.max(axis=0)) / 2).max() <= 1e-6 * size,
          f"scene {mesh.name}: its origin is not at its centre")
    world = np.array([obj.matrix_world @ v.co for v in obj.data.vertices])
    held = mesh.positions[:len(obj.data.vertices)]
    turned = np.stack([held[:, 0], -held[:, 2], held[:, 1]], axis=1)
    check(np.allclose(world.min(axis=0), turned.min(axis=0), atol=1e-5 * size) and
          np.allclose(world.max(axis=0), turned.max(axis=0), atol=1e-5 * size),
          f"scene {mesh.name}: not where the module puts it")

# Placement is Blender's own Location, Rotation and Scale, not a field of the shape.
props = bpy.ops.mesh.parametric_torus_add.get_rna_type().properties.keys()
check(not {"translate", "rotate", "fit"} & set(props) and {"location", "rotation", "scale"} <= set(props),
      f"torus: placement properties {sorted(props)}")
check(bpy.ops.mesh.parametric_torus_add(location=(1, 2, 3), scale=(2, 2, 2)) == {"FINISHED"}, "torus placed")
obj = bpy.context.active_object
check(tuple(obj.location) == (1, 2, 3) and tuple(obj.scale) == (2, 2, 2), "torus: Location and Scale")
check(len(obj.data.vertices) == pg.torus().info()["vertices"], "torus placed: the module's torus")

# An object keeps what it was made with and is made again with other values.
bpy.ops.mesh.parametric_torus_add(wraps=6)
obj = bpy.context.active_object
count = len(bpy.data.objects)
check(bpy.ops.object.parametric_edit.poll(), "edit: offered for the torus")
check(bpy.ops.mesh.parametric_torus_add(change=True, segments=5) == {"FINISHED"}, "torus changed")
check(bpy.context.active_object == obj and len(bpy.data.objects) == count, "torus changed: the same object")
check(len(obj.data.vertices) == pg.torus(wraps=6, segments=5).info()["vertices"],
      "torus changed: made with the values it kept and the one changed")
check(bpy.ops.object.parametric_edit() == {"FINISHED"} and
      len(obj.data.vertices) == pg.torus(wraps=6, segments=5).info()["vertices"], "edit: made again as it was")

addon_utils.disable("parametric_primitives", default_set=True)
check(not hasattr(bpy.types, "VIEW3D_MT_mesh_parametric_primitives"), "the add-on is disabled")

if failures:
    print(f"{len(failures)} checks failed")
    sys.exit(1)
print(f"parametric_primitives: {len(pg.shapes())} shapes and a scene added and checked")
