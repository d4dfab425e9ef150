"""Parametric primitives: every shape of the primitive viewers' catalog, and
each viewer's start-up scene, in Add > Mesh > Parametric primitives.

The operators (bpy.ops.mesh.parametric_SHAPE_add, SHAPE as the shape's name
with underscores, and bpy.ops.mesh.parametric_scene_add) and their properties
are made from the field tables of the Python module primitive_geometry, which
makes the meshes; the redo panel edits every parameter. The module is found on
Blender's Python path (Debian's system Python folders are on it), in the folder
named by the environment variable PRIMITIVE_GEOMETRY_PATH, or in the folder
the package installs it to beside this add-on.

Under the MIT licence, as the rest of the primitive viewers.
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
import json
import math
import os
import resource
import sys

import bpy
import numpy as np
from bpy.props import BoolProperty, EnumProperty, FloatProperty, FloatVectorProperty, IntProperty, StringProperty
from bpy_extras import object_utils
from mathutils import Matrix, Vector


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
    subtype = "XYZ" if field["components"] == 3 else "NONE"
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

# Two normals closer than this (in each unit component) are one: far below the
# precision Blender keeps custom normals in (about 1e-4), and far above the
# float rounding that a texture seam's two records of one normal may differ by.
SAME_NORMAL = 1e-5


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
    UV map "UVMap". Where every vertex has one normal (no crease; a texture
    seam's records repeat theirs) the normals are set per vertex, else per face
    corner."""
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
    # Records 0 .. P - 1 are the P positions; each later one repeats one of them.
    repeats = normals[len(points):]
    if not len(repeats) or np.abs(repeats - normals[ids[len(points):]]).max() <= SAME_NORMAL:
        data.normals_split_custom_set_from_vertices(normals[:len(points)])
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


# --- What Blender can hold.

# Blender's own memory for a mesh added here, measured with Blender 3.4 on
# solids of one to four million vertices (two faces a vertex: about 745 bytes a
# vertex): its vertices, edges, face corners, faces, split normals and the
# mesh's copies for the viewport and undo. Where it does not get that memory it
# crashes instead of failing, so a mesh that would not fit is not handed to it.
BYTES_PER_VERTEX = 250
BYTES_PER_FACE = 250


def _memory_free():
    """Bytes this process may still take: the system's available memory, and
    below the address space limit where one is set; None where neither is known."""
    free = None
    try:
        with open("/proc/meminfo") as f:
            for line in f:
                if line.startswith("MemAvailable:"):
                    free = int(line.split()[1]) * 1024
    except OSError:
        pass
    limit = resource.getrlimit(resource.RLIMIT_AS)[0]
    if limit != resource.RLIM_INFINITY:
        try:
            with open("/proc/self/statm") as f:
                used = int(f.read().split()[0]) * resource.getpagesize()
        except OSError:
            used = 0
        free = limit - used if free is None else min(free, limit - used)
    return free


def _too_large(meshes):
    """Why Blender cannot hold these meshes, or "" where it can."""
    vertices = sum(m.vertex_count for m in meshes)
    faces = sum(m.triangle_count for m in meshes)
    need = BYTES_PER_VERTEX * vertices + BYTES_PER_FACE * faces
    free = _memory_free()
    if free is None or need <= free:
        return ""
    gb = 1 << 30
    return (f"{vertices} vertices and {faces} faces need about {need / gb:.1f} GB in Blender, "
            f"more than the {max(free, 0) / gb:.1f} GB free; lower the counts")


def _unfinished(field, prop):
    """Why a property's value is no value (not a number), or ""."""
    if field["kind"] != "real":
        return ""
    values = [prop] if field["components"] == 1 else list(prop)
    if all(math.isfinite(v) for v in values):
        return ""
    return f"{field['keyword']} must be a number, not {', '.join(str(v) for v in values)}"


# --- Operators.

def _shape_label(shape):
    words = shape.split("-")
    if words[0] == "sq":
        words[0] = "superquadric"
    return " ".join(words).capitalize()


# The shape and values an object was made with, kept on it so that it can be
# made again with other values (Object > Edit parametric primitive).
PARAMETERS = "parametric_primitive"


def stored(obj):
    """The shape, values and form an object of the add-on was made with, or None."""
    text = obj.get(PARAMETERS) if obj is not None else None
    try:
        return json.loads(text) if isinstance(text, str) else None
    except ValueError:
        return None


def _shape_operator(shape):
    # The shape's own fields: the placement is Blender's, the object's Location,
    # Rotation and Scale, as Blender's own primitives have it.
    table = [f for f in pg.fields(shape) if not f["placement"]]
    ident = shape.replace("-", "_")
    function = getattr(pg, ident)
    annotations = {f["keyword"]: _property(f) for f in table}
    annotations["solid"] = _solid_property()
    annotations["scale"] = FloatVectorProperty(name="Scale", description="The object's scale", subtype="XYZ",
                                               default=(1.0, 1.0, 1.0))
    annotations["change"] = BoolProperty(name="Change", description="Make the active object again with these values",
                                         default=False, options={"HIDDEN", "SKIP_SAVE"})

    def active_made(context):
        obj = context.active_object
        made = stored(obj)
        return obj if made is not None and made.get("shape") == shape else None

    def invoke(self, context, event):
        # Changing: the operator starts from the values the object was made with.
        obj = active_made(context) if self.change else None
        if obj is not None:
            made = stored(obj)
            for f in table:
                if f["keyword"] in made["values"]:
                    value = made["values"][f["keyword"]]
                    if f["kind"] == "choice" and f["choices"] == ["no", "yes"]:
                        value = value == "yes"
                    setattr(self, f["keyword"], value)
            self.solid = made.get("solid", True)
        return self.execute(context)

    def execute(self, context):
        target = active_made(context) if self.change else None
        kwargs = {}
        for f in table:
            why = _unfinished(f, getattr(self, f["keyword"]))
            if why:
                self.report({"ERROR"}, why)
                return {"CANCELLED"}
            value = _value(f, getattr(self, f["keyword"]))
            if value is not None:
                kwargs[f["keyword"]] = value
        if target is not None:
            # What is not given now is what the object was made with.
            for keyword, value in stored(target)["values"].items():
                if not self.properties.is_property_set(keyword):
                    kwargs.setdefault(keyword, value)
        try:
            mesh = function(**kwargs, solid=self.solid)
        except ValueError as e:
            self.report({"ERROR"}, str(e))
            return {"CANCELLED"}
        except MemoryError:
            self.report({"ERROR"}, f"{shape}: out of memory making the mesh; lower the counts")
            return {"CANCELLED"}
        why = _too_large([mesh])
        if not why and mesh.triangle_count == 0:
            why = f"{shape}: these values make no faces; nothing added"
        if why:
            self.report({"ERROR"}, why)
            return {"CANCELLED"}
        data = mesh_data(shape, mesh)
        if target is not None:
            old = target.data
            target.data = data
            if old.users == 0:
                bpy.data.meshes.remove(old)
            obj = target
        else:
            obj = object_utils.object_data_add(context, data, operator=self, name=shape)
            obj.scale = self.scale
        obj[PARAMETERS] = json.dumps({"shape": shape, "values": kwargs, "solid": self.solid})
        return {"FINISHED"}

    return type(f"MESH_OT_parametric_{ident}_add", (bpy.types.Operator, object_utils.AddObjectHelper), {
        "bl_idname": f"mesh.parametric_{ident}_add",
        "bl_label": f"Add {_shape_label(shape)}",
        "bl_description": pg.summary(shape).capitalize(),
        "bl_options": {"REGISTER", "UNDO"},
        "__annotations__": annotations,
        "invoke": invoke,
        "execute": execute,
    })


class OBJECT_OT_parametric_edit(bpy.types.Operator):
    """Make the active parametric primitive again, starting from the values it was made with"""
    bl_idname = "object.parametric_edit"
    bl_label = "Edit Parametric Primitive"
    bl_options = {"REGISTER", "UNDO"}

    @classmethod
    def poll(cls, context):
        made = stored(context.active_object)
        return made is not None and made.get("shape") in pg.shapes()

    def execute(self, context):
        ident = stored(context.active_object)["shape"].replace("-", "_")
        return getattr(bpy.ops.mesh, f"parametric_{ident}_add")("INVOKE_DEFAULT", change=True)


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
        why = _too_large(scene.objects)
        if why:
            self.report({"ERROR"}, why)
            return {"CANCELLED"}
        for mesh in scene.objects:
            data = mesh_data(mesh.name, mesh)
            data.materials.append(colour_material(mesh.name, mesh.color))
            # Each object's origin at its own centre (its bounding box's), the
            # object moved there, so that it turns and scales about itself.
            points = np.empty(len(data.vertices) * 3, np.float32)
            data.vertices.foreach_get("co", points)
            points = points.reshape(-1, 3)
            centre = Vector(((points.min(axis=0) + points.max(axis=0)) / 2).tolist()) if len(points) else Vector()
            data.transform(Matrix.Translation(-centre))
            obj = object_utils.object_data_add(context, data, operator=self, name=mesh.name)
            obj.matrix_world = obj.matrix_world @ Matrix.Translation(centre)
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


def edit_menu_func(self, context):
    if OBJECT_OT_parametric_edit.poll(context):
        self.layout.operator(OBJECT_OT_parametric_edit.bl_idname)


CLASSES = SHAPE_OPERATORS + [OBJECT_OT_parametric_edit, MESH_OT_parametric_scene_add,
                             VIEW3D_MT_mesh_parametric_primitives]
EDIT_MENUS = ("VIEW3D_MT_object", "VIEW3D_MT_object_context_menu")


def register():
    for cls in CLASSES:
        bpy.utils.register_class(cls)
    bpy.types.VIEW3D_MT_mesh_add.append(menu_func)
    for name in EDIT_MENUS:
        getattr(bpy.types, name).append(edit_menu_func)


def unregister():
    for name in EDIT_MENUS:
        getattr(bpy.types, name).remove(edit_menu_func)
    bpy.types.VIEW3D_MT_mesh_add.remove(menu_func)
    for cls in reversed(CLASSES):
        bpy.utils.unregister_class(cls)
