"""The primitive viewers' shapes and scenes as numpy arrays, and as mesh files.

One function per shape of the catalog (``primgen list``), named as the shape
with dashes as underscores, its keyword arguments primgen's options likewise::

    import primitive_geometry as pg
    mesh = pg.sphere(radius=2, density=40)
    mesh.positions      # (N, 3) float32, a view of the library's buffer
    mesh.write("sphere.glb")
    pg.scene("luneview").write("lune.obj")

``help(pg.SHAPE)`` lists a shape's keywords with their defaults and ranges;
``fields(SHAPE)`` gives the same table as dictionaries.

Under the MIT licence, as the rest of the primitive viewers.
"""

__license__ = "MIT"

import collections.abc
import inspect
import operator

from . import _core
from ._core import Mesh, Scene

Mesh.__module__ = Scene.__module__ = __name__

__all__ = ["Mesh", "Scene", "fields", "shapes", "summary", "scenes", "scene", "max_vertices"]

max_vertices = _core.max_vertices


def _function_name(shape):
    return shape.replace("-", "_")


def shapes():
    """The catalog's shape names as primgen lists them ("sq-round-cube"); each
    is a function of this module named with underscores (sq_round_cube)."""
    return _core.shape_names()


def summary(shape):
    """What the shape is, one line, as primgen list says it."""
    return _core.shape_summary(shape.replace("_", "-"))


def scenes():
    """The viewers whose start-up scenes scene() makes, as (name, what it shows) pairs."""
    return _core.scene_names()


def fields(shape):
    """A shape's field table, one dictionary a field: name (primgen's option),
    keyword, help, kind ("count", "real" or "choice"), components (1; 2 for a
    range; 3 for a point), min, max and step of every component, choices,
    default (a Python value; a tuple for 2 or 3 components), default_text,
    range_text, uniform (a point that also takes one number), single (kept in
    single precision) and placement (applied after the shape is made)."""
    return _core.fields(shape.replace("_", "-"))


# --- Keyword values as the text primgen reads, so that every check and message
# is the library's own.

def _component_text(field, value, keyword):
    kind = field["kind"]
    if kind == "text":
        if not isinstance(value, str):
            raise TypeError(f"{keyword} takes an expression as a str, not {type(value).__name__}")
        return value
    if kind == "choice":
        if isinstance(value, bool) and field["choices"] == ["no", "yes"]:
            return "yes" if value else "no"
        if not isinstance(value, str):
            raise TypeError(f"{keyword} takes one of {', '.join(map(repr, field['choices']))}, "
                            f"not {type(value).__name__}")
        return value
    if isinstance(value, (bool, str, bytes)):
        raise TypeError(f"{keyword} takes a number, not {type(value).__name__}")
    if kind == "count":
        try:
            return str(operator.index(value))
        except TypeError:
            raise TypeError(f"{keyword} takes a whole number, not {type(value).__name__}") from None
    try:
        # A whole number as it is typed, anything else as the float it is, exactly.
        return str(operator.index(value))
    except TypeError:
        pass
    try:
        return repr(float(value))
    except (TypeError, ValueError):
        raise TypeError(f"{keyword} takes a number, not {type(value).__name__}") from None


def _points_text(value, keyword):
    """A sequence of (radius, height) pairs as the catalog reads it."""
    if isinstance(value, str):
        return value
    try:
        pairs = [tuple(p) for p in value]
    except TypeError:
        raise TypeError(f"{keyword} takes a sequence of (radius, height) pairs, not {type(value).__name__}") from None
    if any(len(p) != 2 for p in pairs):
        raise ValueError(f"{keyword} takes pairs of two numbers (radius, height)")
    return " ".join(f"{_component_text({'kind': 'real'}, r, keyword)},{_component_text({'kind': 'real'}, y, keyword)}"
                    for r, y in pairs)


def _field_text(field, value):
    keyword = field["keyword"]
    if field["kind"] == "points":
        return _points_text(value, keyword)
    n = field["components"]
    if n == 1:
        return _component_text(field, value, keyword)
    if field["uniform"] and not isinstance(value, (str, bytes)) and not hasattr(value, "__len__"):
        return _component_text(field, value, keyword)
    if isinstance(value, (collections.abc.Set, collections.abc.Mapping)):
        # No order: which number is x?
        raise TypeError(f"{keyword} takes a sequence of {n} numbers, not {type(value).__name__}")
    try:
        parts = list(value)
    except TypeError:
        what = "one number or " if field["uniform"] else ""
        raise TypeError(f"{keyword} takes {what}a sequence of {n} numbers, not {type(value).__name__}") from None
    if isinstance(value, (str, bytes)):
        raise TypeError(f"{keyword} takes a sequence of {n} numbers, not {type(value).__name__}")
    if len(parts) != n:
        raise ValueError(f"{keyword} takes {n} numbers, not {len(parts)}")
    return ",".join(_component_text(field, p, keyword) for p in parts)


def _stage_keywords():
    return [
        inspect.Parameter("solid", inspect.Parameter.KEYWORD_ONLY, default=True, annotation=bool),
        inspect.Parameter("as_drawn", inspect.Parameter.KEYWORD_ONLY, default=False, annotation=bool),
    ]


_STAGE_HELP = """\
  solid: bool
      the welded solid (one position per point of the surface, one cover,
      faces wound outward, a closed shape closed); default True
  as_drawn: bool
      True: exactly the faces the viewers send to OpenGL, every vertex as
      sent (what solid=False gives too); default False"""


def _flag(keyword, value):
    # True or False (numpy's too): a string such as "no" is not taken for True.
    if isinstance(value, bool) or type(value).__name__ == "bool_":
        return bool(value)
    raise TypeError(f"{keyword} takes True or False, not {type(value).__name__}")


def _is_solid(solid, as_drawn):
    solid, as_drawn = _flag("solid", solid), _flag("as_drawn", as_drawn)
    return solid and not as_drawn


def _annotation(field):
    if field["kind"] == "points":
        return tuple
    one = {"count": int, "real": float, "choice": str, "text": str}[field["kind"]]
    if field["components"] == 1:
        return one
    return tuple


def _doc(shape, table):
    lines = [summary(shape) + ".", "",
             f"Returns a Mesh; primgen {shape} writes the same mesh as a file.", "",
             "Keyword arguments (primgen's options, dashes as underscores):"]
    for f in table:
        kind = f["metavar"] if f["kind"] == "choice" else {
            "count": "int", "real": "float", "text": "str (an expression of u and v)",
            "points": "a sequence of (radius, height) pairs"}[f["kind"]]
        if f["components"] == 3:
            kind = "3 numbers (x, y, z)" + (" or one number for all three" if f["uniform"] else "")
        elif f["components"] == 2:
            kind = "2 numbers (first, last)"
        lines.append(f"  {f['keyword']}: {kind}")
        lines.append(f"      {f['help']}")
        lines.append(f"      default {f['default']!r}; {f['range_text']}")
    lines.append(_STAGE_HELP)
    lines += ["", "ValueError (naming the keyword) for a value out of range, TypeError for",
              "an unknown keyword or a value of the wrong type."]
    return "\n".join(lines)


def _shape_function(shape):
    table = fields(shape)
    by_keyword = {f["keyword"]: f for f in table}
    params = [inspect.Parameter(f["keyword"], inspect.Parameter.KEYWORD_ONLY, default=f["default"],
                                annotation=_annotation(f)) for f in table] + _stage_keywords()
    signature = inspect.Signature(params, return_annotation=Mesh)
    name = _function_name(shape)

    def make(*args, **kwargs):
        _bound, given, solid = _keyword_texts(name, signature, by_keyword, args, kwargs)
        return _core.make_shape(shape, given, solid)

    make.__name__ = make.__qualname__ = name
    make.__signature__ = signature
    make.__doc__ = _doc(shape, table)
    make.__module__ = __name__
    return make


def _keyword_texts(name, signature, by_keyword, args, kwargs):
    """The stage's solid and as_drawn, and every other keyword given as the text
    primgen reads for its field."""
    try:
        bound = signature.bind(*args, **kwargs)
    except TypeError as e:
        raise TypeError(f"{name}() {e}") from None
    stage = {"solid": True, "as_drawn": False}
    given = {}
    for keyword, value in bound.arguments.items():
        if keyword in stage:
            stage[keyword] = value
        elif keyword in by_keyword:
            field = by_keyword[keyword]
            given[field["name"]] = _field_text(field, value)
    return bound, given, _is_solid(**stage)


def _scene_function():
    table = _core.scene_fields()
    by_keyword = {f["keyword"]: f for f in table}
    params = ([inspect.Parameter("viewer", inspect.Parameter.POSITIONAL_OR_KEYWORD, annotation=str)] +
              [inspect.Parameter(f["keyword"], inspect.Parameter.KEYWORD_ONLY, default=f["default"],
                                 annotation=_annotation(f)) for f in table] + _stage_keywords())
    signature = inspect.Signature(params, return_annotation=Scene)

    def scene(*args, **kwargs):
        bound, given, solid = _keyword_texts("scene", signature, by_keyword, args, kwargs)
        return _core.make_scene(bound.arguments["viewer"], given, solid)

    scene.__signature__ = signature
    scene.__module__ = __name__
    scene.__doc__ = (
        "A viewer's start-up scene (as primgen scene VIEWER writes it): each instance\n"
        "placed in world coordinates as its own object, named and coloured, the whole\n"
        "scene placed as one by the keywords (primgen scene's options).\n"
        "The viewers: conicview, globeview, luneview, bandview, ringview, superquadric.\n"
        "Returns a Scene (its objects are Meshes); solid and as_drawn as for a shape.\n\n" +
        "\n".join(f"  {f['keyword']}: {f['help']}; default {f['default']!r}; {f['range_text']}" for f in table))
    return scene


scene = _scene_function()


for _shape in shapes():
    globals()[_function_name(_shape)] = _shape_function(_shape)
    __all__.append(_function_name(_shape))
del _shape
