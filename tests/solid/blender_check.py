"""Blender's importers on primgen's solids, in one Blender process:

  blender -b --factory-startup --python blender_check.py -- PRIMGEN WORKDIR

Every shape (at its defaults and at the slicer test's table of other
parameters and at the strict judges' random table) and every viewer's scene is written as OBJ, PLY,
STL and glTF (.glb) and imported. For each object `primgen info` reports, the
imported mesh must have its vertex and face counts and, where it is closed, no
edge that is not on exactly two faces wound opposite ways, no wire edge and no
vertex whose faces are not one fan (Blender's non-manifold selection); a scene's objects
keep their names (OBJ, glTF) and diffuse colours (OBJ's as Blender shows
them: the Base Color from the sRGB image of each colour; glTF, PLY's vertex
colours), and the objects lie where the add-on puts the same shape (Blender is z
up: the add-on, the glTF and the OBJ importers turn the y-up shape, STL and PLY
are written z up). Counts: every format but glTF holds one vertex a position (STL by
the importer's weld of equal corners); glTF holds the solid's records (a crease
or a texture seam a vertex of its own, as glTF's attributes are per vertex), so
its vertices and edges are counted once equal positions are joined. PLY and STL hold a
scene as one mesh: their counts are the objects' sums (STL, which has no
vertices of its own, is counted for single shapes only).
"""

import os
import subprocess
import sys

import numpy

numpy.bool = bool  # Debian 12's glTF importer still asks numpy for numpy.bool

import bmesh
import bpy

argv = sys.argv[sys.argv.index("--") + 1:]
PRIMGEN, WORK = argv[0], argv[1]
os.makedirs(WORK, exist_ok=True)
faults = []


def fault(text):
    faults.append(text)
    print("FAULT " + text, flush=True)


def info(target):
    out = subprocess.run([PRIMGEN, "info"] + target, capture_output=True, text=True, check=True).stdout
    objects = []
    for line in out.splitlines():
        if line.startswith("object "):
            objects.append({"name": line[7:]})
        elif line.startswith("  "):
            key, value = line.strip().split(": ", 1)
            objects[-1][key] = value
    return objects


def clear():
    bpy.ops.wm.read_factory_settings(use_empty=True)


def meshes():
    return sorted((o for o in bpy.context.scene.objects if o.type == "MESH"), key=lambda o: o.name)


def import_noise(obj):
    """How far Blender's glTF import moves a record's floats: about 1e-6 of the
    larger of 1 and the object's farthest coordinate."""
    far = max((abs(c) for v in obj.data.vertices for c in v.co), default=1.0)
    return 1e-6 * max(1.0, far)


def welded_within(obj, distance):
    """The vertices left once those within `distance` are joined."""
    bm = bmesh.new()
    bm.from_mesh(obj.data)
    bmesh.ops.remove_doubles(bm, verts=list(bm.verts), dist=distance)
    count = len(bm.verts)
    bm.free()
    return count


def edge_faults(obj, weld=False):
    """Edges not on exactly two faces, or on two that run them the same way; and
    the vertices. With `weld`, vertices at one place are joined first (glTF's
    records: their positions are the same floats)."""
    bm = bmesh.new()
    bm.from_mesh(obj.data)
    if weld:
        bmesh.ops.remove_doubles(bm, verts=list(bm.verts), dist=import_noise(obj))
    bad = sum(1 for e in bm.edges if not e.is_manifold or not e.is_contiguous)
    # Blender's "select non-manifold" also marks a vertex whose faces are not
    # one fan (two sheets meeting at a point) and wire edges.
    bad += sum(1 for v in bm.verts if not v.is_manifold)
    bad += sum(1 for e in bm.edges if e.is_wire)
    count = len(bm.verts)
    bm.free()
    return bad, count


def bmesh_edges(obj):
    """The lengths' source: the mesh's own edges, as a list of bmesh edges."""
    bm = bmesh.new()
    bm.from_mesh(obj.data)
    bm.edges.ensure_lookup_table()
    edges = list(bm.edges)
    bmesh_edges.keep = bm  # the edges live while their bmesh does
    return edges


def material_colour(obj):
    for slot in obj.material_slots:
        m = slot.material
        if m is None:
            continue
        if m.use_nodes:
            for node in m.node_tree.nodes:
                if node.type == "BSDF_PRINCIPLED":
                    base = node.inputs["Base Color"]
                    # Textured: the factor is the colour the texture is multiplied by.
                    if base.is_linked and base.links[0].from_node.type in ("MIX_RGB", "MIX"):
                        for i in base.links[0].from_node.inputs:
                            if i.type == "RGBA" and not i.is_linked:
                                return list(i.default_value)
                    return list(base.default_value)
        return list(m.diffuse_color)
    return None


def obj_colour(obj):
    """An OBJ object's colour as Blender shows it, in sRGB: the material's Base
    Color from its 1x1 image (the .mtl's map_Kd of the colour, with Kd white),
    which must be taken as sRGB; "texture" for the textured superquadrics, whose
    Base Color is their texture, taken as sRGB too; None for anything else (a
    Base Color of its own is Kd read as linear)."""
    for slot in obj.material_slots:
        m = slot.material
        if m is None or not m.use_nodes:
            return None
        for node in m.node_tree.nodes:
            if node.type == "BSDF_PRINCIPLED":
                base = node.inputs["Base Color"]
                source = base.links[0].from_node if base.is_linked else None
                if source is None or source.type != "TEX_IMAGE" or source.image is None:
                    return None
                image = source.image
                if image.colorspace_settings.name != "sRGB":
                    return None
                if tuple(image.size) != (1, 1):
                    return "texture"
                return list(image.pixels[:3])  # a byte image's pixels are its bytes / 255
    return None


def srgb_to_linear(c):
    c = min(max(c, 0.0), 1.0)
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def near(a, b, tolerance):
    return a is not None and all(abs(x - y) <= tolerance for x, y in zip(a, b))


def importer(fmt, path):
    if fmt == "obj":
        bpy.ops.wm.obj_import(filepath=path)
    elif fmt == "ply":
        bpy.ops.import_mesh.ply(filepath=path)
    elif fmt == "stl":
        bpy.ops.import_mesh.stl(filepath=path)
    else:
        bpy.ops.import_scene.gltf(filepath=path)


def upright_bounds(expected):
    """primgen info's bounds (y up) as Blender shows the shape: the add-on turns
    x, y, z to x, -z, y, as Blender's glTF and OBJ importers turn those files,
    and the STL and PLY files are written z up already."""
    lo = [min(float(e["bounds"].split(" to ")[0].split()[a]) for e in expected) for a in range(3)]
    hi = [max(float(e["bounds"].split(" to ")[1].split()[a]) for e in expected) for a in range(3)]
    return [lo[0], -hi[2], lo[1]], [hi[0], -lo[2], hi[1]]


def bounds_fault(where, got, expected):
    """The imported objects, in world coordinates, where the add-on would put them."""
    want_lo, want_hi = upright_bounds(expected)
    points = [o.matrix_world @ v.co for o in got for v in o.data.vertices]
    if not points:
        return
    lo = [min(p[a] for p in points) for a in range(3)]
    hi = [max(p[a] for p in points) for a in range(3)]
    size = max(b - a for a, b in zip(want_lo, want_hi))
    # info prints 8 digits (half a unit of the eighth: 5e-8 of the value), a
    # float holds a coordinate to 6e-8 of it, and the OBJ importer turns y up to
    # z up by a rotation whose float cosine of 90 degrees is -4.4e-8, not 0,
    # which moves a coordinate by that share of the others: a small shape far
    # from the origin is held to their sum.
    far = max(abs(x) for x in want_lo + want_hi)
    if not all(abs(a - b) <= 1e-5 * size + 1e-6 + 3e-7 * far for a, b in zip(lo + hi, want_lo + want_hi)):
        fault("%s: bounds %s to %s, not %s to %s (as the add-on adds it)" % (where, lo, hi, want_lo, want_hi))


def check(label, target, expected):
    if not expected:
        return  # no faces: nothing is written
    for fmt in ("obj", "glb", "ply", "stl"):
        ext = fmt.split("-")[0]
        path = os.path.join(WORK, label.replace(":", "_") + "." + ext)
        if not os.path.exists(path):
            subprocess.run([PRIMGEN] + target + ["-o", path], check=True, capture_output=True)
        clear()
        importer(ext, path)
        got = meshes()
        where = "%s (%s)" % (label, fmt)
        bounds_fault(where, got, [e for e in expected if int(e["triangles"]) > 0])
        if fmt in ("obj", "glb"):
            # One Blender object per primgen object, by name.
            by_name = {o.name: o for o in got}
            if sorted(by_name) != sorted(e["name"] for e in expected):
                fault("%s: objects %s, primgen info %s" % (where, sorted(by_name), [e["name"] for e in expected]))
                continue
            for e in expected:
                o = by_name[e["name"]]
                vertices = e["vertices"]
                if fmt == "glb" and (min((ed.calc_length() for ed in bmesh_edges(o)), default=1.0) <
                                     10 * import_noise(o) or welded_within(o, import_noise(o)) !=
                                     welded_within(o, 10 * import_noise(o))):
                    # Blender's glTF import moves a record's floats by up to about
                    # 1e-6, so records are joined within that distance; a shape
                    # whose own points lie closer (exponents near 10, a shape
                    # flattened by its scale far from the origin) cannot be
                    # joined so: its edges are checked in OBJ, PLY and STL.
                    print("%s %s: points closer than the import's noise, edges checked in the other formats" %
                          (where, e["name"]), flush=True)
                    continue
                bad, count = edge_faults(o, fmt == "glb")
                # The importers drop a face over the corners of another, which
                # what is no solid (faces lying on each other) has.
                faces, want = len(o.data.polygons), int(e["triangles"])
                if count != int(vertices) or not (faces == want or "not a solid" in e and faces < want):
                    fault("%s %s: %d vertices %d faces, primgen info %s and %s" %
                          (where, e["name"], count, len(o.data.polygons), vertices, e["triangles"]))
                if e["closed"] == "yes" and "not a solid" not in e and bad != 0:
                    fault("%s %s: %d non-manifold or misoriented edges" % (where, e["name"], bad))
                colour = [float(x) for x in e["colour"].split()]
                if fmt == "obj":
                    # The GL colour (sRGB) in its image, as a byte; a textured
                    # object has its texture (its colour multiplies it in GL,
                    # three.js and f3d, not in Blender's importer, which leaves Kd out).
                    shown = obj_colour(o)
                    if shown != "texture" and not near(shown, colour[:3], 0.5 / 255 + 1e-6):
                        fault("%s %s: Blender shows %s, primgen info %s" % (where, e["name"], shown, colour))
                    continue
                # glTF's colour factors are linear, the GL colour taken as sRGB.
                colour = [srgb_to_linear(c) for c in colour[:3]]
                if not near(material_colour(o), colour, 1e-6):
                    fault("%s %s: colour %s, primgen info %s" % (where, e["name"], material_colour(o), colour))
        else:
            if len(got) != 1:
                fault("%s: %d meshes" % (where, len(got)))
                continue
            o = got[0]
            faces = sum(int(e["triangles"]) for e in expected)
            vertices = sum(int(e["vertices"]) for e in expected)
            counts_vertices = fmt == "ply" or len(expected) == 1
            # Blender's PLY and STL importers drop a face over the corners of
            # another, which what is no solid (faces lying on each other) has.
            doubled = any("not a solid" in e for e in expected)
            if ((len(o.data.polygons) != faces and not (doubled and len(o.data.polygons) < faces)) or
                    (counts_vertices and len(o.data.vertices) != vertices)):
                fault("%s: %d vertices %d faces, primgen info %d and %d" %
                      (where, len(o.data.vertices), len(o.data.polygons), vertices, faces))
            if (all(e["closed"] == "yes" and "not a solid" not in e for e in expected) and
                    (fmt == "ply" or len(expected) == 1)):
                bad = edge_faults(o)[0]
                if bad != 0:
                    fault("%s: %d non-manifold or misoriented edges" % (where, bad))
            if fmt == "ply" and len(expected) > 1:
                # Each object's vertices, in order, carry its colour as bytes.
                layer = o.data.vertex_colors.active or (o.data.color_attributes[0] if o.data.color_attributes else None)
                if layer is None:
                    fault(where + ": no vertex colours")
                    continue
                first_loop = {}
                for loop in o.data.loops:
                    first_loop.setdefault(loop.vertex_index, loop.index)
                start = 0
                for e in expected:
                    colour = [float(x) for x in e["colour"].split()[:3]]
                    v = start  # the object's first vertex
                    seen = list(layer.data[first_loop[v]].color)[:3] if v in first_loop else None
                    if not near(seen, colour, 0.51 / 255):  # a byte's rounding
                        fault("%s %s: vertex colour %s, primgen info %s" % (where, e["name"], seen, colour))
                    start += int(e["vertices"])


shapes = [line.split()[0] for line in
          subprocess.run([PRIMGEN, "list"], capture_output=True, text=True, check=True).stdout.splitlines()
          if line.startswith("  ") and not line.strip().startswith("scene")]
viewers = ["conicview", "globeview", "luneview", "bandview", "ringview", "superquadric"]
for shape in shapes:
    check(shape, [shape], info([shape]))
for viewer in viewers:
    check("scene:" + viewer, ["scene", viewer], info(["scene", viewer]))
# The slicer test's shapes away from their defaults, and the strict judges'
# seeded table of random parameters (every other case), too (what info calls not a solid is
# checked for its counts only).
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from solid_tools import PARAMETER_TABLE  # noqa: E402
from strict_judges import random_cases  # noqa: E402
for k, case in enumerate(PARAMETER_TABLE):
    check("table_%d" % k, list(case), info(list(case)))
randoms = random_cases(PRIMGEN)[::2]  # every other case: four importers each take their time
for label, target in randoms:
    check(label, target, info(target))

print("%d shapes, %d scenes, %d other parameters and %d random ones in four formats, %d faults" %
      (len(shapes), len(viewers), len(PARAMETER_TABLE), len(randoms), len(faults)), flush=True)
sys.exit(1 if faults else 0)
