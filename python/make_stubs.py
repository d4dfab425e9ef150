"""Writes the type stubs of primitive_geometry (its __init__.pyi) from the built
module, so they list every shape and keyword the catalog has.
Usage: make_stubs.py OUTPUT (with the built package on PYTHONPATH)."""

import inspect
import sys

import primitive_geometry as pg

HEADER = '''\
# Written by python/make_stubs.py from the catalog's field tables; do not edit.
from os import PathLike
from typing import Iterator, Sequence

import numpy
import numpy.typing

class Mesh:
    """An indexed triangle mesh; its arrays are views of the library's buffers."""
    @property
    def positions(self) -> numpy.typing.NDArray[numpy.float32]: ...
    @property
    def normals(self) -> numpy.typing.NDArray[numpy.float32]: ...
    @property
    def tex_coords(self) -> numpy.typing.NDArray[numpy.float32] | None: ...
    @property
    def triangles(self) -> numpy.typing.NDArray[numpy.uint32]: ...
    @property
    def name(self) -> str: ...
    @property
    def color(self) -> tuple[float, float, float, float]: ...
    @property
    def vertex_count(self) -> int: ...
    @property
    def triangle_count(self) -> int: ...
    @property
    def position_ids(self) -> numpy.typing.NDArray[numpy.uint32] | None: ...
    @property
    def solid(self) -> bool: ...
    def info(self) -> dict[str, object]: ...
    def write(self, path: str | PathLike[str], *, unit: str = "mm") -> None: ...

class Scene:
    """Placed, coloured meshes, one object per instance."""
    @property
    def objects(self) -> list[Mesh]: ...
    @property
    def left_out(self) -> list[str]: ...
    def info(self) -> dict[str, object]: ...
    def __len__(self) -> int: ...
    def __getitem__(self, index: int) -> Mesh: ...
    def __iter__(self) -> Iterator[Mesh]: ...
    def write(self, path: str | PathLike[str], *, unit: str = "mm") -> None: ...

max_vertices: int

def shapes() -> list[str]: ...
def summary(shape: str) -> str: ...
def scenes() -> list[tuple[str, str]]: ...
def fields(shape: str) -> list[dict[str, object]]: ...
'''

TYPES = {"count": "int", "real": "float", "choice": "str", "text": "str",
         "points": "Sequence[tuple[float, float]]"}


def annotation(field):
    one = TYPES[field["kind"]]
    if field["choices"] == ["no", "yes"]:
        one = "str | bool"
    if field["components"] == 1:
        return one
    many = f"Sequence[{one}]"
    return f"{many} | float" if field["uniform"] else many


def keywords(function, table):
    params = []
    for p in inspect.signature(function).parameters.values():
        if p.kind != inspect.Parameter.KEYWORD_ONLY:
            continue
        field = next((f for f in table if f["keyword"] == p.name), None)
        kind = annotation(field) if field else "bool"
        params.append(f"{p.name}: {kind} = {p.default!r}")
    return ", ".join(params)


def stub(name, function):
    return f"def {pg._function_name(name)}(*, {keywords(function, pg.fields(name))}) -> Mesh: ...\n"


def main():
    text = HEADER
    text += "def scene(viewer: str, *, " + keywords(pg.scene, pg._core.scene_fields()) + ") -> Scene: ...\n"
    for name in pg.shapes():
        text += stub(name, getattr(pg, pg._function_name(name)))
    with open(sys.argv[1], "w", encoding="utf-8") as out:
        out.write(text)


main()
