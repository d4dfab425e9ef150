"""The README's picture of the add-on: a few shapes added through its operators,
rendered by Cycles on the CPU.
blender -b --factory-startup --python python/render_addon_picture.py -- ADDON_FOLDER OUTPUT.png
(ADDON_FOLDER holds parametric_primitives, e.g. build/python/addon; the module
is found as the add-on finds it, e.g. with PRIMITIVE_GEOMETRY_PATH=build/python)."""

import math
import sys

addons, output = sys.argv[sys.argv.index("--") + 1:][:2]
sys.path.insert(0, addons)

import addon_utils  # noqa: E402
import bpy  # noqa: E402

addon_utils.enable("parametric_primitives", default_set=True, handle_error=None)
bpy.ops.wm.read_factory_settings(use_empty=True)
addon_utils.enable("parametric_primitives", default_set=True, handle_error=None)

scene = bpy.context.scene


def material(name, colour, metallic=0.0):
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    bsdf = m.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = colour
    bsdf.inputs["Metallic"].default_value = metallic
    bsdf.inputs["Roughness"].default_value = 0.35
    return m


def add(operator, location, colour, **kwargs):
    operator(location=location, **kwargs)
    obj = bpy.context.active_object
    obj.data.materials.append(material(obj.name, colour))
    return obj


ops = bpy.ops.mesh
add(ops.parametric_sq_round_cube_add, (-2.6, 0, 0.9), (0.85, 0.35, 0.1, 1), u_segments=48, v_segments=48)
add(ops.parametric_torus_add, (0, 0, 0.45), (0.1, 0.35, 0.85, 1), wraps=96, segments=48,
    minor_radius=0.45, major_radius=1.1)
add(ops.parametric_sq_star_add, (2.6, 0, 1.0), (0.9, 0.8, 0.2, 1), u_segments=64, v_segments=64)
add(ops.parametric_band_add, (-2.6, 3.2, 1.0), (0.3, 0.75, 0.35, 1), wraps=6, segments=80)
add(ops.parametric_sq_pinched_torus_add, (0, 3.2, 0.5), (0.7, 0.3, 0.75, 1), u_segments=48, v_segments=64)
add(ops.parametric_superellipsoid_add, (2.6, 3.2, 0.9), (0.85, 0.2, 0.25, 1), ns_exponent=0.5,
    ew_exponent=2.5, u_segments=64, v_segments=64, radius=(0.9, 0.9, 0.9))

bpy.ops.mesh.primitive_plane_add(size=30, location=(0, 1, -0.05))
bpy.context.active_object.data.materials.append(material("floor", (0.45, 0.45, 0.45, 1)))

bpy.ops.object.camera_add(location=(0, -9.5, 7.0), rotation=(math.radians(58), 0, 0))
scene.camera = bpy.context.active_object
scene.camera.data.lens = 30
bpy.ops.object.light_add(type="SUN", rotation=(math.radians(40), math.radians(15), math.radians(30)))
bpy.context.active_object.data.energy = 2.5
world = bpy.data.worlds.new("world")
world.use_nodes = True
world.node_tree.nodes["Background"].inputs["Color"].default_value = (0.55, 0.6, 0.7, 1)
world.node_tree.nodes["Background"].inputs["Strength"].default_value = 0.35
scene.world = world

scene.render.engine = "CYCLES"
scene.cycles.device = "CPU"
scene.cycles.samples = 32
scene.view_settings.view_transform = "Standard"
scene.cycles.use_denoising = False
scene.render.resolution_x, scene.render.resolution_y = 320, 240
scene.render.resolution_percentage = 100
scene.render.image_settings.file_format = "PNG"
scene.render.filepath = output
bpy.ops.render.render(write_still=True)
