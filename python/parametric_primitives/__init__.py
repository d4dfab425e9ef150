"""Parametric primitives: every shape of the primitive viewers' catalog, and
each viewer's start-up scene, in Add > Mesh > Parametric primitives.

The operators (bpy.ops.mesh.parametric_SHAPE_add, SHAPE as the shape's name
with underscores, and bpy.ops.mesh.parametric_scene_add) and their properties
are made from the field tables of the Python module primitive_geometry, which
makes the meshes; the redo panel edits every parameter. The module is found on
Blender's Python path (Debian's system Python folders are on it), in the folder
named by the environment variable PRIMITIVE_GEOMETRY_PATH, or in the folder
the package installs it to beside this add-on.
"""

bl_info = {
    "name": "Parametric primitives",
    "author": "The primitive_viewers developers",
    "version": (1, 1, 0),
    "blender": (3, 4, 0),
    "location": "View3D > Add > Mesh > Parametric primitives",
    "description": "The primitive viewers' shapes and scenes, every parameter editable",
    "category": "Add Mesh",
}

import importlib
import math
import os
import sys

import bpy
import numpy as np
from bpy.props import BoolProperty, EnumProperty, FloatProperty, FloatVectorProperty, IntProperty, StringProperty
from bpy_extras import object_utils


def _module_folders():
    """Where primitive_geometry may be, after Blender's own path."""
    folders = []
    if os.environ.get("PRIMITIVE_GEOMETRY_PATH"):
        folders += os.environ["PRIMITIVE_GEOMETRY_PATH"].split(os.pathsep)
    # PREFIX/share/blender/scripts/addons/parametric_primitives -> PREFIX/lib/python3/dist-packages
    here = os.path.dirname(os.path.abspath(__file__))
    prefix = os.path.normpath(os.path.join(here, *[os.pardir] * 5))
    folders.append(os.path.join(prefix, "lib", "python3", "dist-packages"))
    return folders


def _import_module():
    try:
        return importlib.import_module("primitive_geometry")
    except ImportError:
        pass
    folders = _module_folders()
    for folder in folders:
        if os.path.isdir(os.path.join(folder, "primitive_geometry")) and folder not in sys.path:
            sys.path.append(folder)
    try:
        return importlib.import_module("primitive_geometry")
    except ImportError as e:
        raise ImportError("parametric_primitives needs the Python package primitive_geometry (Debian package "
                          "python3-primitive-geometry), not found on Blender's path nor in "
                          + ", ".join(folders) + "; PRIMITIVE_GEOMETRY_PATH names its folder: " + str(e)) from e


pg = _import_module()


# --- Properties from the field table.

def _label(keyword):
    return keyword.replace("_", " ").capitalize()


def _description(field):
    return f"{field['help']} ({field['range_text']}; primgen --{field['name']})"


def _float_options(field):
    # Blender's float step is in hundredths.
    return {"min": field["min"], "max": field["max"], "step": min(100.0, max(1.0, field["step"] * 100)),
            "precision": 3}


def _soft_max(field):
    # A slider that stays usable for the counts whose limit is in the millions.
    return int(min(field["max"], max(64, 4 * field["default"])))


def _property(field):
    name, description = _label(field["keyword"]), _description(field)
    default = field["default"]
    if field["kind"] == "text":
        return StringProperty(name=name, description=description, default=default)
    if field["kind"] == "points":
        return StringProperty(name=name, description=description + " (R,Y R,Y ...)", default=field["default_text"])
    if field["kind"] == "choice":
        if field["choices"] == ["no", "yes"]:
            return BoolProperty(name=name, description=description, default=default == "yes")
        items = [(c, c.capitalize(), "") for c in field["choices"]]
        return EnumProperty(name=name, description=description, items=items, default=default)
    if field["kind"] == "count":
        return IntProperty(name=name, description=description, default=default, min=int(field["min"]),
                           max=int(field["max"]), soft_max=_soft_max(field))
    if field["components"] == 1:
        return FloatProperty(name=name, description=description, default=default, **_float_options(field))
    subtype = "XYZ" if field["components"] == 3 and field["keyword"] != "scale" else "NONE"
    return FloatVectorProperty(name=name, description=description, default=default, size=field["components"],
                               subtype=subtype, **_float_options(field))


def _typed(field, value):
    """A float property's value as it was typed: Blender keeps floats in single
    precision, so 0.3 is read back as the shortest decimal of its float, within
    the field's range (which that float may pass by a rounding)."""
    typed = float(np.format_float_positional(np.float32(value), unique=True, trim="-"))
    return min(field["max"], max(field["min"], typed))


def _value(field, prop):
    """A property's value as the module takes it; None where it still holds the
    field's default (the catalog's own default is used then, not its float)."""
    if field["kind"] == "text":
        return None if prop == field["default"] else str(prop)
    if field["kind"] == "points":
        return None if prop == field["default_text"] else str(prop)
    if field["kind"] == "choice":
        value = ("yes" if prop else "no") if field["choices"] == ["no", "yes"] else prop
        return None if value == field["default"] else value
    if field["kind"] == "count":
        return None if prop == field["default"] else int(prop)
    values = [float(prop)] if field["components"] == 1 else [float(v) for v in prop]
    defaults = [field["default"]] if field["components"] == 1 else list(field["default"])
    if all(np.float32(v) == np.float32(d) for v, d in zip(values, defaults)):
        return None
    values = [_typed(field, v) for v in values]
    return values[0] if field["components"] == 1 else tuple(values)


def _solid_property():
    return BoolProperty(name="Solid", default=True,
                        description="One welded, closed surface, faces wound outward (off: the faces "
                                    "exactly as the viewers draw them, every vertex apart)")


# --- Meshes from the module's arrays.

def z_up(points):
    """The viewers' coordinates (y up, as OpenGL's camera sees them) turned to
    Blender's (z up), as Blender's glTF importer turns them: x, y, z -> x, -z, y."""
    turned = np.empty_like(points)
    turned[:, 0] = points[:, 0]
    turned[:, 1] = -points[:, 2]
    turned[:, 2] = points[:, 1]
    return turned


def unit_normals(normals):
    """Each record's normal turned to z up at unit length (in double precision,
    so that a huge one does not overflow); zero where it has no direction."""
    turned = z_up(normals).astype(np.float64)
    lengths = np.linalg.norm(turned, axis=1)
    usable = np.isfinite(lengths) & (lengths > 0)
    turned /= np.where(usable, lengths, 1.0)[:, None]
    turned[~usable] = 0.0
    return turned.astype(np.float32)


# Blender 3.4 walks the faces round a vertex in one go when it works out split
# normals, keeping a little of its thread's stack for each face of a smooth
# fan: where some 150 thousand faces meet (a cone's apex or a cap's centre of
# that many segments) it runs out and crashes. The edges of a vertex where more
# than this many faces meet are marked sharp, so that each face there is a fan
# of its own; each still takes its custom normal, so the shading is the same.
FAN_LIMIT = 32768


def split_large_fans(data, corners):
    """Mark sharp the edges of every vertex with more than FAN_LIMIT faces."""
    faces_at = np.bincount(corners, minlength=len(data.vertices))
    hubs = faces_at > FAN_LIMIT
    if not hubs.any():
        return
    ends = np.empty(2 * len(data.edges), np.uint32)
    data.edges.foreach_get("vertices", ends)
    data.edges.foreach_set("use_edge_sharp", hubs[ends].reshape(-1, 2).any(axis=1))


def mesh_data(name, mesh):
    """A Blender mesh of a primitive_geometry.Mesh, turned to z up: one vertex per
    position of a solid (per vertex sent as drawn), its normals as custom split
    normals on smooth faces, its texture coordinates (where it has them) as the
    UV map "UVMap". Where every vertex has one normal (no crease or texture
    seam) the normals are set per vertex, else per face corner."""
    triangles = mesh.triangles
    ids = mesh.position_ids
    if ids is not None:
        count = int(ids.max()) + 1 if len(ids) else 0
        points, corners = mesh.positions[:count], ids[triangles].ravel()
    else:
        points, corners = mesh.positions, triangles.ravel()
    # Index arrays as unsigned 32-bit integers, the type Blender keeps them in:
    # foreach_set copies those whole, and converts any other one by one.
    corners = corners.astype(np.uint32, copy=False)
    faces = len(triangles)
    data = bpy.data.meshes.new(name)
    data.vertices.add(len(points))
    data.vertices.foreach_set("co", z_up(points).ravel())
    data.loops.add(len(corners))
    data.loops.foreach_set("vertex_index", corners)
    data.polygons.add(faces)
    data.polygons.foreach_set("loop_start", np.arange(0, 3 * faces, 3, dtype=np.uint32))
    data.polygons.foreach_set("loop_total", np.full(faces, 3, dtype=np.uint32))
    data.polygons.foreach_set("use_smooth", np.ones(faces, dtype=bool))
    if mesh.tex_coords is not None:
        uv = data.uv_layers.new(name="UVMap")
        uv.data.foreach_set("uv", mesh.tex_coords[triangles].ravel())
    data.update(calc_edges=True)
    split_large_fans(data, corners)
    # Custom normals are taken as unit vectors; a zero one leaves Blender's own.
    # Where they differ around a vertex Blender marks the edges sharp itself.
    data.use_auto_smooth = True
    data.auto_smooth_angle = math.pi
    normals = unit_normals(mesh.normals)
    if len(normals) == len(points):
        # Records 0 .. P - 1 are the P positions: a vertex's normal is its own.
        data.normals_split_custom_set_from_vertices(normals)
    else:
        data.normals_split_custom_set(normals[triangles].reshape(-1, 3))
    return data


def colour_material(name, colour):
    """A material of the viewer's diffuse colour, for the viewport and for rendering."""
    material = bpy.data.materials.new(name)
    material.diffuse_color = colour
    material.use_nodes = True
    principled = material.node_tree.nodes.get("Principled BSDF")
    if principled is not None:
        principled.inputs["Base Color"].default_value = colour
    return material


# --- Operators.

def _shape_label(shape):
    words = shape.split("-")
    if words[0] == "sq":
        words[0] = "superquadric"
    return " ".join(words).capitalize()


def _shape_operator(shape):
    table = pg.fields(shape)
    ident = shape.replace("-", "_")
    function = getattr(pg, ident)
    annotations = {f["keyword"]: _property(f) for f in table}
    annotations["solid"] = _solid_property()

    def execute(self, context):
        kwargs = {}
        for f in table:
            value = _value(f, getattr(self, f["keyword"]))
            if value is not None:
                kwargs[f["keyword"]] = value
        try:
            mesh = function(**kwargs, solid=self.solid)
        except ValueError as e:
            self.report({"ERROR"}, str(e))
            return {"CANCELLED"}
        object_utils.object_data_add(context, mesh_data(shape, mesh), operator=self, name=shape)
        return {"FINISHED"}

    return type(f"MESH_OT_parametric_{ident}_add", (bpy.types.Operator, object_utils.AddObjectHelper), {
        "bl_idname": f"mesh.parametric_{ident}_add",
        "bl_label": f"Add {_shape_label(shape)}",
        "bl_description": pg.summary(shape).capitalize(),
        "bl_options": {"REGISTER", "UNDO"},
        "__annotations__": annotations,
        "execute": execute,
    })


class MESH_OT_parametric_scene_add(bpy.types.Operator, object_utils.AddObjectHelper):
    """Add a viewer's start-up scene: each instance as an object of its own, in the viewer's colour"""
    bl_idname = "mesh.parametric_scene_add"
    bl_label = "Add Viewer Scene"
    bl_options = {"REGISTER", "UNDO"}

    viewer: EnumProperty(name="Viewer", description="The viewer whose start-up scene is added",
                         items=[(name, name, summary) for name, summary in pg.scenes()])
    solid: _solid_property()

    def execute(self, context):
        scene = pg.scene(self.viewer, solid=self.solid)
        for mesh in scene.objects:
            data = mesh_data(mesh.name, mesh)
            data.materials.append(colour_material(mesh.name, mesh.color))
            object_utils.object_data_add(context, data, operator=self, name=mesh.name)
        return {"FINISHED"}


SHAPE_OPERATORS = [_shape_operator(shape) for shape in pg.shapes()]


class VIEW3D_MT_mesh_parametric_primitives(bpy.types.Menu):
    bl_idname = "VIEW3D_MT_mesh_parametric_primitives"
    bl_label = "Parametric primitives"

    def draw(self, context):
        layout = self.layout
        layout.operator_context = "INVOKE_REGION_WIN"
        for shape, operator in zip(pg.shapes(), SHAPE_OPERATORS):
            layout.operator(operator.bl_idname, text=_shape_label(shape))
        layout.separator()
        for name, _summary in pg.scenes():
            layout.operator(MESH_OT_parametric_scene_add.bl_idname, text=f"Scene: {name}").viewer = name


def menu_func(self, context):
    self.layout.menu(VIEW3D_MT_mesh_parametric_primitives.bl_idname, icon="MESH_UVSPHERE")


CLASSES = SHAPE_OPERATORS + [MESH_OT_parametric_scene_add, VIEW3D_MT_mesh_parametric_primitives]


def register():
    for cls in CLASSES:
        bpy.utils.register_class(cls)
    bpy.types.VIEW3D_MT_mesh_add.append(menu_func)


def unregister():
    bpy.types.VIEW3D_MT_mesh_add.remove(menu_func)
    for cls in reversed(CLASSES):
        bpy.utils.unregister_class(cls)
