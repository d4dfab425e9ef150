"""The Python module against the library: arrays bit for bit, views without
copies, keywords and their errors, writing, the report and the stubs.
Run by CTest with the built package on PYTHONPATH and PRIMGEN naming primgen,
whose files are the reference: its PLY holds the floats bit for bit (as drawn,
every vertex; a solid, one vertex a position), its OBJ a solid's every record."""

import ast
import ctypes
import gc
import inspect
import os
import subprocess

import numpy as np
import pytest

import primitive_geometry as pg

PRIMGEN = os.environ["PRIMGEN"]

_libc = ctypes.CDLL(None)
_libc.strtof.restype = ctypes.c_float
_libc.strtof.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_char_p)]


def read_ply(path):
    """positions, normals, texture coordinates (or None) and triangles of a binary PLY."""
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
    return v["p"], v["n"], v["st"] if textured else None, f["i"]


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
        assert mesh.tex_coords is None and len(obj["vt"]) == 0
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
    ("supertoroid", {"inner_radius": 0.6, "u_segments": 7, "v_segments": 12, "textured": "no"}),
    ("sq-round-cube", {"size": 1.5, "u_segments": 10}),
    ("sq-pinched-torus", {"v_segments": 5}),
    ("sq-star", {}),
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
    ("superellipsoid", "scale", {"scale": 0}),
    ("superellipsoid", "scale", {"scale": (1, 2)}),
    ("torus", "minor-radius", {"minor_radius": float("nan")}),
])
def test_a_bad_value_is_a_value_error_with_primgens_message(call, option, kwargs):
    with pytest.raises(ValueError) as e:
        getattr(pg, call)(**kwargs)
    keyword = option.replace("-", "_")
    message = str(e.value)
    assert message.startswith(keyword + " ")
    if option != "scale" or kwargs["scale"] == 0:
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
])
def test_a_wrong_keyword_or_type_is_a_type_error(call, kwargs):
    with pytest.raises(TypeError, match=call + r"\(\)|" + next(iter(kwargs))):
        getattr(pg, call)(**kwargs)
    with pytest.raises(TypeError):
        getattr(pg, call)(1.0)


def test_the_vertex_limit_names_the_counts():
    with pytest.raises(ValueError, match="more than the limit of 50000000 .lower wraps or segments."):
        pg.torus(wraps=10000, segments=10000)


def test_equivalent_spellings_make_one_mesh():
    same, other = pg.superellipsoid(scale=(2, 2, 2), as_drawn=True), pg.superellipsoid(scale=2, as_drawn=True)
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
            mtl_a = (tmp_path / "mine.mtl").read_bytes().replace(b"mine_texture.png", b"X")
            mtl_b = (tmp_path / "reference.mtl").read_bytes().replace(b"reference_texture.png", b"X")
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
    assert sorted(os.listdir(tmp_path)) == []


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
