"""The Python module against the library: arrays bit for bit, views without
copies, keywords and their errors, writing, the report and the stubs.
Run by CTest with the built package on PYTHONPATH and PRIMGEN naming primgen,
whose files are the reference: its PLY holds the floats bit for bit (as drawn,
every vertex; a solid, one vertex a position), its OBJ a solid's every record."""

import ast
import ctypes
import gc
import hashlib
import inspect
import os
import pathlib
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import numpy as np
import pytest

import primitive_geometry as pg

PRIMGEN = os.environ["PRIMGEN"]

_libc = ctypes.CDLL(None)
_libc.strtof.restype = ctypes.c_float
_libc.strtof.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_char_p)]


def y_up(v):
    """A z-up file's triples as the scene's, y up: the file's x, y, z are the scene's x, -z, y."""
    v = np.asarray(v)
    return np.ascontiguousarray(np.stack([v[:, 0], v[:, 2], -v[:, 1]], axis=1))


def read_ply(path):
    """positions, normals, texture coordinates (or None) and triangles of a binary
    PLY, the positions and normals turned back from its z up to the scene's y up."""
    with open(path, "rb") as f:
        data = f.read()
    end = data.index(b"end_header\n") + len(b"end_header\n")
    header = data[:end].decode().splitlines()
    vertices = int(next(l for l in header if l.startswith("element vertex")).split()[2])
    faces = int(next(l for l in header if l.startswith("element face")).split()[2])
    textured = "property float s" in header
    fields = [("p", "<f4", 3), ("n", "<f4", 3)] + ([("st", "<f4", 2)] if textured else []) + [("rgb", "u1", 3)]
    v = np.frombuffer(data, np.dtype(fields), vertices, end)
    f = np.frombuffer(data, np.dtype([("k", "u1"), ("i", "<u4", 3)]), faces, end + v.nbytes)
    assert (f["k"] == 3).all()
    return y_up(v["p"]), y_up(v["n"]), v["st"] if textured else None, f["i"]


def read_obj(path):
    """Per object of an OBJ: positions, normals and texture coordinates (each float
    read as strtof reads it), and each face corner's position and record, from 0."""
    objects = []
    base = {"v": 0, "vn": 0}
    for line in open(path, encoding="utf-8"):
        words = line.split()
        if not words or words[0] in ("#", "mtllib", "usemtl"):
            continue
        if words[0] == "o":
            if objects:
                base = {"v": base["v"] + len(objects[-1]["v"]), "vn": base["vn"] + len(objects[-1]["vn"])}
            objects.append({"v": [], "vn": [], "vt": [], "f": []})
        elif words[0] in ("v", "vn", "vt"):
            objects[-1][words[0]].append([_libc.strtof(w.encode(), None) for w in words[1:]])
        elif words[0] == "f":
            corners = [w.split("/") for w in words[1:]]
            objects[-1]["f"].append([(int(c[0]) - 1 - base["v"], int(c[2]) - 1 - base["vn"]) for c in corners])
    return [{k: np.array(o[k], np.float32 if k != "f" else np.int64) for k in o} for o in objects]


def option_text(value):
    if isinstance(value, (tuple, list)) and value and isinstance(value[0], (tuple, list)):
        return " ".join(option_text(v) for v in value)  # a profile's points
    if isinstance(value, (tuple, list)):
        return ",".join(option_text(v) for v in value)
    return value if isinstance(value, str) else repr(value)


def primgen_file(tmp_path, words, solid, extension):
    out = tmp_path / ("reference." + extension)
    subprocess.run([PRIMGEN] + words + ([] if solid else ["--as-drawn"]) + ["-o", str(out)], check=True)
    return out


def shape_words(shape, kwargs):
    words = [shape]
    for keyword, value in kwargs.items():
        words += ["--" + keyword.replace("_", "-"), option_text(value)]
    return words


def bits(a):
    return np.ascontiguousarray(a).view(np.uint32)


def assert_bits(a, b, what):
    assert a.shape == b.shape, what
    np.testing.assert_array_equal(bits(a), bits(b), what)


def assert_normals(mesh_normals, file_normals, what):
    """Normals as the files hold them: bit for bit where within 1e-6 of unit
    length; one further from it scaled to unit length; one which cannot be lit
    (zero, NaN, infinite) a unit normal in its place."""
    assert mesh_normals.shape == file_normals.shape, what
    length = np.linalg.norm(mesh_normals.astype(np.float64), axis=1)
    usable = np.isfinite(length) & (length > 0)
    unit = usable & (np.abs(length - 1.0) <= 1e-6)
    assert_bits(mesh_normals[unit], file_normals[unit], what)
    scaled = usable & ~unit
    np.testing.assert_allclose(file_normals[scaled], mesh_normals[scaled] / length[scaled, None], atol=1e-6,
                               err_msg=what + ", scaled")
    np.testing.assert_allclose(np.linalg.norm(file_normals[~unit].astype(np.float64), axis=1), 1.0, atol=1e-6,
                               err_msg=what + ", repaired")


def assert_drawn(ply, mesh):
    """A mesh as drawn against primgen --as-drawn's PLY: every array bit for bit."""
    positions, normals, tex, triangles = ply
    assert mesh.positions.dtype == np.float32 and mesh.triangles.dtype == np.uint32
    assert_bits(mesh.positions, positions, "positions")
    assert_normals(mesh.normals, normals, "normals")
    np.testing.assert_array_equal(mesh.triangles, triangles)
    if tex is None:
        assert mesh.tex_coords is None
    else:
        assert_bits(mesh.tex_coords, tex, "texture coordinates")


def assert_solid(ply, obj, mesh):
    """A solid against primgen's PLY (a vertex a position, its first record, bit
    for bit) and OBJ (every record)."""
    ids = mesh.position_ids
    held = int(ids.max()) + 1
    np.testing.assert_array_equal(ids[:held], np.arange(held))
    positions, normals, tex, triangles = ply
    assert_bits(mesh.positions[:held], positions, "positions")
    assert_bits(mesh.positions, mesh.positions[ids], "a record's position is its position's")
    assert_normals(mesh.normals[:held], normals, "first records' normals")
    np.testing.assert_array_equal(ids[mesh.triangles], triangles)
    assert_normals(mesh.normals, obj["vn"], "every record's normal")
    if tex is None:
        # One texture coordinate for every corner, where its colour's image is read.
        assert mesh.tex_coords is None and obj["vt"].tolist() == [[0.5, 0.5]]
    else:
        assert_bits(mesh.tex_coords[:held], tex, "first records' texture coordinates")
        assert_bits(mesh.tex_coords, obj["vt"], "every record's texture coordinate")
    corners = obj["f"].reshape(-1, 3, 2)
    np.testing.assert_array_equal(corners[:, :, 0], ids[mesh.triangles])
    np.testing.assert_array_equal(corners[:, :, 1], mesh.triangles)


CASES = [
    ("cone", {"top_radius": 0.3, "segments": 17, "top_cap": "no"}),
    ("sphere", {"radius": 0.7, "density": 13}),
    ("sphere", {"density": 4, "translate": (1.0, -2.0, 0.5), "scale": (2.0, 1.0, 0.5)}),
    ("wedge", {"density": 9, "method": "triangles", "theta": (0.0, 6.2831853)}),
    ("band", {"wraps": 4, "segments": 7, "twist": 0.3}),
    ("torus", {"wraps": 11, "segments": 5, "minor_radius": 0.4}),
    ("superellipsoid", {"ns_exponent": 0.3, "ew_exponent": 2.5, "u_segments": 9, "v_segments": 6}),
    ("supertoroid", {"tube_radius": 0.625, "u_segments": 7, "v_segments": 12, "textured": "no"}),
    ("sq-round-cube", {"width": 3, "u_segments": 10}),
    ("sq-pinched-torus", {"v_segments": 5}),
    ("sq-star", {}),
    ("box", {"width": 2.0, "width_segments": 3, "depth_segments": 2}),
    ("cylinder", {"radius_top": 0.5, "radial_segments": 7, "theta_length": 4.0}),
    ("capsule", {"cap_segments": 3, "radial_segments": 6}),
    ("icosphere", {"subdivisions": 1}),
    ("dodecahedron", {"detail": 1}),
    ("torus-knot", {"tubular_segments": 40, "radial_segments": 5}),
    ("mobius-strip", {"segments": 20, "width_segments": 2}),
    ("plane", {"width": 2.0, "width_segments": 3, "height_segments": 2}),
    ("disk", {"segments": 7, "theta_length": 3.0}),
    ("annulus", {"inner_radius": 0.2, "phi_segments": 3, "theta_start": 1.0}),
    ("octahedron", {"detail": 2, "radius": 0.5}),
    ("lathe", {"points": [(0.0, 0.0), (1.0, 0.0), (0.5, 1.0), (0.0, 1.0)], "segments": 5}),
    ("lathe", {"points": [(0.5, 0.0), (1.0, 0.5), (0.5, 1.0)], "phi_start": 1.0, "phi_length": 3.0}),
    ("parametric", {"x": "u*cos(v)", "y": "v", "z": "u*sin(v)", "u_join": "none", "v_join": "none",
                    "u_range": (0.0, 1.0), "u_segments": 4, "v_segments": 9}),
]


@pytest.mark.parametrize("solid", [False, True], ids=["as_drawn", "solid"])
@pytest.mark.parametrize("shape,kwargs", CASES, ids=[c[0] + "-" + str(k) for k, c in enumerate(CASES)])
def test_shape_arrays_are_the_library_mesh(tmp_path, shape, kwargs, solid):
    mesh = getattr(pg, shape.replace("-", "_"))(**kwargs, as_drawn=not solid)
    assert mesh.solid == solid and (mesh.position_ids is not None) == solid
    words = shape_words(shape, kwargs)
    ply = read_ply(primgen_file(tmp_path, words, solid, "ply"))
    if solid:
        assert_solid(ply, read_obj(primgen_file(tmp_path, words, solid, "obj"))[0], mesh)
    else:
        assert_drawn(ply, mesh)


@pytest.mark.parametrize("solid", [False, True], ids=["as_drawn", "solid"])
@pytest.mark.parametrize("viewer", ["luneview", "superquadric"])
def test_scene_arrays_are_the_library_scene(tmp_path, viewer, solid):
    scene = pg.scene(viewer, solid=solid)
    positions, normals, tex, triangles = read_ply(primgen_file(tmp_path, ["scene", viewer], solid, "ply"))
    objects = read_obj(primgen_file(tmp_path, ["scene", viewer], solid, "obj")) if solid else None
    first = 0
    for k, mesh in enumerate(scene.objects):
        n = int(mesh.position_ids.max()) + 1 if solid else mesh.vertex_count
        part = (positions[first:first + n], normals[first:first + n],
                None if tex is None or mesh.tex_coords is None else tex[first:first + n],
                triangles[:mesh.triangle_count] - first)
        if solid:
            assert_solid(part, objects[k], mesh)
        else:
            assert_drawn(part, mesh)
        triangles = triangles[mesh.triangle_count:]
        first += n
    assert first == len(positions) and len(triangles) == 0


def test_arrays_are_views_of_the_mesh():
    mesh = pg.superellipsoid(u_segments=5, v_segments=7)
    for name in ["positions", "normals", "tex_coords", "triangles", "position_ids"]:
        a, b = getattr(mesh, name), getattr(mesh, name)
        assert a.ctypes.data == b.ctypes.data and a.base is mesh and b.base is mesh, name
        assert not a.flags.owndata
        before = a.flat[1].copy()
        a.flat[1] = 7
        assert b.flat[1] == 7, name
        a.flat[1] = before
    # A view keeps the mesh alive; the scene's objects share the scene's buffers.
    kept = pg.torus(wraps=3, segments=3).positions
    expected = pg.torus(wraps=3, segments=3).positions.copy()
    gc.collect()
    np.testing.assert_array_equal(kept, expected)
    scene = pg.scene("globeview")
    assert scene[1].positions.ctypes.data == scene.objects[1].positions.ctypes.data
    assert scene[-1].name == scene.objects[-1].name


def primgen_error(args):
    run = subprocess.run([PRIMGEN] + args + ["-o", os.devnull + ".ply"], capture_output=True, text=True)
    assert run.returncode == 2
    return run.stderr.strip()


@pytest.mark.parametrize("call,option,kwargs", [
    ("sphere", "radius", {"radius": 0}),
    ("sphere", "density", {"density": 3}),
    ("wedge", "method", {"method": "hexagons"}),
    ("cone", "top", {"top": (0, 101, 0)}),
    ("sq_round_cube", "u-segments", {"u_segments": 10**9}),
    ("superellipsoid", "radius", {"radius": 0}),
    ("superellipsoid", "radius", {"radius": (1, 2)}),
    ("torus", "minor-radius", {"minor_radius": float("nan")}),
])
def test_a_bad_value_is_a_value_error_with_primgens_message(call, option, kwargs):
    with pytest.raises(ValueError) as e:
        getattr(pg, call)(**kwargs)
    keyword = option.replace("-", "_")
    message = str(e.value)
    assert message.startswith(keyword + " ")
    if option != "radius" or kwargs["radius"] == 0:
        text = option_text(next(iter(kwargs.values())))
        assert primgen_error([call.replace("_", "-"), "--" + option, text]) == \
            "primgen: --" + option + message[len(keyword):]


@pytest.mark.parametrize("call,kwargs", [
    ("sphere", {"radiu": 1.0}),
    ("sphere", {"wraps": 3}),
    ("sphere", {"density": 20.0}),
    ("sphere", {"radius": "1"}),
    ("wedge", {"method": 1}),
    ("cone", {"top": 1.0}),
    ("cone", {"top": "0,1,0"}),
    ("cone", {"top": {0, 1, 2}}),          # a set has no order
    ("wedge", {"theta": {0: 1, 2: 3}}),
    ("sphere", {"solid": "no"}),
    ("sphere", {"as_drawn": 1}),
])
def test_a_wrong_keyword_or_type_is_a_type_error(call, kwargs):
    with pytest.raises(TypeError, match=call + r"\(\)|" + next(iter(kwargs))):
        getattr(pg, call)(**kwargs)
    with pytest.raises(TypeError):
        getattr(pg, call)(1.0)


def test_a_scene_is_placed_as_primgen_places_it(tmp_path):
    scene = pg.scene("ringview", rotate=(90, 0, 0), fit=10)
    words = ["scene", "ringview", "--rotate", "90,0,0", "--fit", "10"]
    positions = read_ply(primgen_file(tmp_path, words, True, "ply"))[0]
    ours = np.concatenate([m.positions[:int(m.position_ids.max()) + 1] for m in scene.objects])
    assert_bits(ours, positions, "positions")
    assert (ours.max(axis=0) - ours.min(axis=0)).max() == pytest.approx(10, rel=1e-6)
    with pytest.raises(TypeError):
        pg.scene("ringview", radius=1)
    with pytest.raises(ValueError, match="^fit must be"):
        pg.scene("ringview", fit=-1)


def test_lathe_and_formula_surfaces_from_python():
    # A profile as a sequence of pairs: a square prism of circumradius 1, one high.
    prism = pg.lathe(points=[(0, 0), (1, 0), (1, 1), (0, 1)], segments=4)
    assert prism.info()["closed"] and prism.info()["volume"] == pytest.approx(2.0, rel=1e-6)
    torus = pg.parametric(x="(1 + 0.4*cos(v))*cos(u)", y="0.4*sin(v)", z="(1 + 0.4*cos(v))*sin(u)")
    assert torus.info()["closed"] and torus.info()["euler"] == 0
    with pytest.raises(ValueError, match=r"^parametric: x 'sin\(u' at its end: Missing parenthesis$"):
        pg.parametric(x="sin(u")
    with pytest.raises(ValueError, match=r"x is NaN at \(u, v\) = \(0, 0\)"):
        pg.parametric(x="sqrt(u - 1)")
    with pytest.raises(TypeError):
        pg.parametric(x=1.0)
    # Edges left joined that do not meet, and an assignment, as primgen refuses them.
    with pytest.raises(ValueError, match=r"^parametric: u_join wrap: the ends u = 0 and 3.14159265 do not meet "
                                         r"\(2 apart at v = 0\); u_join none leaves them open$"):
        pg.parametric(x="sin(u)*cos(v)", y="cos(u)", z="sin(u)*sin(v)", u_range=(0, 3.14159265))
    with pytest.raises(ValueError, match=r"x 'u=1' at character 2: '=' would assign"):
        pg.parametric(x="u=1")
    sphere = pg.parametric(x="sin(u)*cos(v)", y="cos(u)", z="sin(u)*sin(v)", u_range=(0, 3.14159265), poles="both")
    assert sphere.info()["closed"] and sphere.info()["euler"] == 2


def test_the_vertex_limit_names_the_counts():
    with pytest.raises(ValueError, match="more than the limit of 50000000 .lower wraps or segments."):
        pg.torus(wraps=10000, segments=10000)


def test_equivalent_spellings_make_one_mesh():
    same, other = pg.superellipsoid(radius=(2, 2, 2), as_drawn=True), pg.superellipsoid(radius=2, as_drawn=True)
    for a, b, what in ((same.positions, other.positions, "positions"), (same.normals, other.normals, "normals"),
                       (same.tex_coords, other.tex_coords, "texture coordinates")):
        assert_bits(a, b, what)
    np.testing.assert_array_equal(same.triangles, other.triangles)
    np.testing.assert_array_equal(pg.cone(top_cap=False).triangles, pg.cone(top_cap="no").triangles)
    np.testing.assert_array_equal(pg.sphere(density=np.int64(9)).positions, pg.sphere(density=9).positions)
    assert pg.sphere(solid=False).position_ids is None


def test_every_field_is_a_keyword_with_its_default_and_help():
    assert [n.replace("-", "_") for n in pg.shapes()] == [n for n in pg.__all__ if n not in
                                                          ("Mesh", "Scene", "fields", "shapes", "summary", "scenes",
                                                           "scene", "max_vertices")]
    for shape in pg.shapes():
        function = getattr(pg, shape.replace("-", "_"))
        params = inspect.signature(function).parameters
        table = pg.fields(shape)
        assert list(params) == [f["keyword"] for f in table] + ["solid", "as_drawn"]
        for f in table:
            assert params[f["keyword"]].default == f["default"]
            assert params[f["keyword"]].kind == inspect.Parameter.KEYWORD_ONLY
            assert f["keyword"] == f["name"].replace("-", "_")
            for text in (f["keyword"], f["help"], f["range_text"]):
                assert text in function.__doc__, (shape, text)
        # The defaults given back are the catalog's own values.
        explicit = {f["keyword"]: f["default"] for f in table}
        np.testing.assert_array_equal(bits(function(**explicit, solid=False).positions),
                                      bits(function(solid=False).positions))


def test_the_stubs_list_every_shape_and_keyword():
    path = os.path.join(os.path.dirname(pg.__file__), "__init__.pyi")
    with open(path, encoding="utf-8") as f:
        tree = ast.parse(f.read())
    stubs = {node.name: [a.arg for a in node.args.kwonlyargs] for node in tree.body
             if isinstance(node, ast.FunctionDef)}
    for shape in pg.shapes():
        name = shape.replace("-", "_")
        assert stubs[name] == list(inspect.signature(getattr(pg, name)).parameters), name
    assert "scene" in stubs


# 3MF holds closed solids only.
WRITES = [(e, solid) for e in ["ply", "obj", "stl", "gltf", "glb", "3mf"] for solid in (False, True)
          if solid or e != "3mf"]


@pytest.mark.parametrize("extension,solid", WRITES, ids=[e + ("-solid" if s else "-as_drawn") for e, s in WRITES])
def test_write_gives_primgens_file(tmp_path, extension, solid):
    for made, words in [(pg.sq_pillow(u_segments=6, solid=solid), ["sq-pillow", "--u-segments", "6"]),
                        (pg.scene("conicview", solid=solid), ["scene", "conicview"])]:
        mine = tmp_path / ("mine." + extension)
        if extension == "3mf":  # in another unit than the default
            made.write(mine, unit="cm")
            words = words + ["--unit", "cm"]
        else:
            made.write(mine)
        theirs = primgen_file(tmp_path, words, solid, extension)
        a, b = mine.read_bytes(), theirs.read_bytes()
        if extension == "obj":  # the mtllib and map_Kd lines name the files
            a, b = a.replace(b"mine.mtl", b"X"), b.replace(b"reference.mtl", b"X")
            mtl_a = (tmp_path / "mine.mtl").read_bytes().replace(b"map_Kd mine_", b"map_Kd X_")
            mtl_b = (tmp_path / "reference.mtl").read_bytes().replace(b"map_Kd reference_", b"map_Kd X_")
            assert mtl_a == mtl_b
        assert a == b, words


def test_write_errors(tmp_path):
    mesh = pg.sphere(density=4)
    with pytest.raises(ValueError, match="unknown extension '.xyz'; the format follows the extension"):
        mesh.write(tmp_path / "a.xyz")
    with pytest.raises(ValueError, match="no extension"):
        mesh.write(tmp_path / "a")
    with pytest.raises(ValueError, match="unit must be mm, cm or in, not 'km'"):
        mesh.write(tmp_path / "a.3mf", unit="km")
    with pytest.raises(OSError, match="3MF"):
        pg.wedge(as_drawn=True).write(tmp_path / "open.3mf")
    with pytest.raises(OSError, match="missing"):
        mesh.write(tmp_path / "missing" / "a.ply")
    with pytest.raises(ValueError, match="no faces"):
        pg.wedge(theta=(1, 1), as_drawn=True).write(tmp_path / "empty.ply")
    # Names primgen refuses (-o), with primgen's words; bytes are the name's bytes.
    for name in ["safe.ply\0.obj", "evil\nline.obj"]:
        with pytest.raises(ValueError) as e:
            mesh.write(str(tmp_path / name))
        assert str(e.value).endswith(": the file name has a control character")
        run = subprocess.run([PRIMGEN, "sphere", "-o", str(tmp_path / name).replace("\0", "\1")],
                             capture_output=True, text=True)
        assert run.returncode == 2 and run.stderr.endswith(": the file name has a control character\n")
    with pytest.raises(ValueError, match="unknown extension '.xyz';"):
        mesh.write(os.fsencode(tmp_path / "a.xyz"))
    assert sorted(os.listdir(tmp_path)) == []
    mesh.write(os.fsencode(tmp_path / "b.ply"))
    assert sorted(os.listdir(tmp_path)) == ["b.ply"]


def test_a_scene_index_past_any_integer_is_an_index_error():
    scene = pg.scene("globeview")
    for k in [10**20, -10**20, len(scene), -len(scene) - 1]:
        with pytest.raises(IndexError, match="scene object index out of range"):
            scene[k]
    with pytest.raises(TypeError):
        scene["1"]
    assert scene[np.int64(1)].name == scene.objects[1].name


def primgen_info(words):
    """primgen info's report: per object, its fields as text."""
    text = subprocess.run([PRIMGEN, "info"] + words, check=True, capture_output=True, text=True).stdout
    objects, left_out = {}, None
    for line in text.splitlines():
        if line.startswith("object "):
            current = objects.setdefault(line[len("object "):], {})
        elif line.startswith("objects left out"):
            left_out = line.split(":")[1].split()[1:]
        else:
            key, value = line.strip().split(": ")
            current[key] = value
    return objects, left_out


def same_report(info, text):
    assert int(text["vertices"]) == info["vertices"] and int(text["records"]) == info["records"]
    assert int(text["triangles"]) == info["triangles"]
    assert text["closed"] == ("yes" if info["closed"] else "no")
    assert int(text["boundary edges"]) == info["boundary_edges"]
    assert int(text["non-manifold edges"]) == info["non_manifold_edges"]
    assert int(text["misoriented edges"]) == info["misoriented_edges"]
    assert int(text["euler characteristic"]) == info["euler"]
    if text["closed"] == "no":
        assert text["volume"] == "open" and info["volume"] is None
    else:
        assert float(text["volume"]) == pytest.approx(info["volume"], rel=1e-8, abs=1e-12)
    assert float(text["area"]) == pytest.approx(info["area"], rel=1e-8)
    low, high = text["bounds"].split(" to ")
    assert [np.float32(x) for x in low.split()] == [np.float32(x) for x in info["min"]]
    assert [np.float32(x) for x in high.split()] == [np.float32(x) for x in info["max"]]


@pytest.mark.parametrize("solid", [False, True], ids=["as_drawn", "solid"])
def test_info_is_primgens_report(solid):
    for shape, kwargs in CASES:
        mesh = getattr(pg, shape.replace("-", "_"))(**kwargs, solid=solid)
        objects, left_out = primgen_info(shape_words(shape, kwargs) + ([] if solid else ["--as-drawn"]))
        same_report(mesh.info(), objects[shape])
    for viewer in ["luneview", "ringview"]:
        info = pg.scene(viewer, solid=solid).info()
        objects, left_out = primgen_info(["scene", viewer] + ([] if solid else ["--as-drawn"]))
        assert list(info["objects"]) == list(objects) and info["left_out"] == left_out
        for name, report in info["objects"].items():
            same_report(report, objects[name])
    assert pg.sphere().info()["closed"] and pg.sphere().info()["euler"] == 2
    assert not pg.sphere(as_drawn=True).info()["closed"]


@pytest.mark.parametrize("array,entry,value,match", [
    ("triangles", (0, 0), 0xFFFFFFFF, r"triangles\[0, 0\] is 4294967295, not a vertex \(the mesh has \d+\)"),
    ("triangles", (-1, 2), None, r"triangles\[\d+, 2\] is \d+, not a vertex"),
    ("position_ids", -1, None, r"position_ids\[\d+\] is \d+, not a position"),
    ("position_ids", 3, 5, r"position_ids\[3\] is 5, not a position \(the positions are vertices 0 to 2, each its own id\)"),
])
def test_an_index_written_past_the_mesh_is_refused(tmp_path, array, entry, value, match):
    # Before anything reads the mesh: info(), write() in every format, a scene's info().
    scene = pg.scene("globeview")
    mesh = scene[0]
    a = getattr(mesh, array)
    a[entry] = mesh.vertex_count if value is None else value
    for call in [mesh.info, scene.info] + [lambda e=e: mesh.write(tmp_path / ("a." + e)) for e in pg._core.format_extensions()] \
            + [lambda: scene.write(tmp_path / "s.obj")]:
        with pytest.raises(ValueError, match=match):
            call()
    assert os.listdir(tmp_path) == []


def test_arrays_from_many_threads_at_once_need_no_earlier_import():
    # numpy's C API is looked up when the package is imported: arrays first made
    # from eight threads at once cannot wait on each other for it.
    code = ("import concurrent.futures as f, primitive_geometry as pg\n"
            "def arrays(s): m = getattr(pg, s.replace('-', '_'))(as_drawn=True); return m.positions.shape[0]\n"
            "with f.ThreadPoolExecutor(8) as pool: print(sum(pool.map(arrays, pg.shapes())) > 0)\n")
    run = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=20)
    assert (run.returncode, run.stdout, run.stderr) == (0, "True\n", "")


@pytest.mark.parametrize("call", ["write", "make", "info"])
def test_ctrl_c_is_acted_on_during_a_long_call_and_replaces_nothing(tmp_path, call):
    # A real SIGINT a tenth of a second into a call of about a second: the
    # KeyboardInterrupt comes at once (the bound is loose for a loaded machine;
    # the calls look every 50 ms), and an interrupted write leaves the old file
    # as it was once the abandoned work has ended.
    target = tmp_path / "old.ply"
    target.write_text("old")
    code = f"""
import sys, time, primitive_geometry as pg
mesh = pg.torus(wraps=2000, segments=2500, as_drawn=True)
calls = {{"write": lambda: mesh.write({str(target)!r}), "make": lambda: pg.torus(wraps=3000, segments=2500),
          "info": mesh.info}}
print("ready", flush=True)
try:
    calls[{call!r}]()
    print("finished", flush=True)
except KeyboardInterrupt:
    print("interrupted", time.monotonic(), flush=True)
time.sleep(1.5)
"""
    child = subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE, text=True)
    assert child.stdout.readline() == "ready\n"
    time.sleep(0.1)
    sent = time.monotonic()
    child.send_signal(signal.SIGINT)
    words = child.stdout.readline().split()
    assert child.wait(timeout=30) == 0
    assert words[0] == "interrupted", words
    assert float(words[1]) - sent < 0.5
    assert target.read_text() == "old"
    assert os.listdir(tmp_path) == ["old.ply"]


@pytest.mark.skipif(os.geteuid() != 0 and not os.environ.get("CI"),
                    reason="SKIPPED: running as another user with a process limit needs root")
def test_no_thread_to_be_had_means_the_same_mesh_and_file():
    # As the user nobody allowed one process the system starts no thread: the
    # call, the solid stage and the base64 text of glTF run on the calling
    # thread alone, and the mesh and the file are those made with every thread.
    # (pytest's own folders are its user's alone.)
    folder = pathlib.Path(tempfile.mkdtemp())
    try:
        os.chown(folder, 65534, 65534)
        code = f"""
import hashlib, primitive_geometry as pg
try:
    m = pg.torus(wraps=600, segments=600)
    m.write({str(folder / "one.gltf")!r})
    print(hashlib.sha256(m.positions.tobytes() + m.triangles.tobytes()).hexdigest())
except Exception as e:
    print(type(e).__name__, e)
"""

        def nobody_with_one_process():
            os.setgroups([])
            os.setgid(65534)
            os.setuid(65534)
            resource.setrlimit(resource.RLIMIT_NPROC, (1, 1))

        run = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60,
                             preexec_fn=nobody_with_one_process)
        assert (run.returncode, run.stderr) == (0, "")
        m = pg.torus(wraps=600, segments=600)
        m.write(folder / "all.gltf")
        assert run.stdout.strip() == hashlib.sha256(m.positions.tobytes() + m.triangles.tobytes()).hexdigest()
        assert (folder / "one.gltf").read_bytes() == (folder / "all.gltf").read_bytes()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
