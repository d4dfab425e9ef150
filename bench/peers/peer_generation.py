#!/usr/bin/python3
"""peer_generation.py LIBRARY SHAPE VERTICES REPEATS [normals]: times a peer
library's generation of an indexed triangle mesh of about VERTICES vertices,
the median of REPEATS generations in this process, the import not counted.

LIBRARY is open3d (TriangleMesh.create_sphere / create_torus / create_cone /
create_cylinder / create_box / create_icosahedron / create_octahedron /
create_mobius; with "normals", compute_vertex_normals as well) or vtk
(vtkSphereSource, vtkParametricTorus, vtkParametricSuperEllipsoid,
vtkParametricKlein and vtkParametricMobius through vtkParametricFunctionSource,
vtkCylinderSource, vtkCubeSource, vtkPlaneSource and vtkCapsuleSource, which
make their normals; vtkConeSource, vtkPlatonicSolidSource and vtkDiskSource,
which make none). SHAPE cylinder-shape is the cylinder again (for the
project's cylinder shape), octahedron the octahedron. VTK's cone and cylinder sources hold their
resolution to at most 512 (VTK_CELL_SIZE), so they make at most 513 and 2048
vertices, whatever VERTICES asks. Their caps (and the cylinder's sides) are
polygons of more corners than three: their triangles are counted as the
triangles those polygons make (n - 2 each), without a triangulation timed.
Prints "key<TAB>value" lines, as mesh_generation does."""
import math
import resource
import statistics
import sys
import time


def open3d_mesh(shape, vertices, normals):
    import open3d as o3d
    if shape == "sphere":
        # 2 r (r - 1) + 2 vertices.
        r = max(2, round(math.sqrt(vertices / 2)))
        make = lambda: o3d.geometry.TriangleMesh.create_sphere(radius=1.0, resolution=r)
    elif shape == "torus":
        # radial x tubular vertices, five times as many around the ring as around the tube.
        t = max(3, round(math.sqrt(vertices / 5)))
        make = lambda: o3d.geometry.TriangleMesh.create_torus(
            torus_radius=1.0, tube_radius=0.2, radial_resolution=5 * t, tubular_resolution=t)
    elif shape == "cone":
        # resolution x split + 2 vertices; split 1, as the project's cone has one
        # band of faces from its rim to its apex.
        r = max(3, round(vertices - 2))
        make = lambda: o3d.geometry.TriangleMesh.create_cone(radius=1.0, height=2.0, resolution=r, split=1)
    elif shape in ("cylinder", "cylinder-shape"):
        # resolution x (split + 1) + 2 vertices; split 1, as the project's cylinder.
        r = max(3, round((vertices - 2) / 2))
        make = lambda: o3d.geometry.TriangleMesh.create_cylinder(radius=1.0, height=2.0, resolution=r, split=1)
    elif shape == "box":
        # Eight vertices, whatever is asked.
        make = lambda: o3d.geometry.TriangleMesh.create_box(width=1.0, height=1.0, depth=1.0)
    elif shape == "icosphere":
        # The icosahedron: twelve vertices, whatever is asked.
        make = lambda: o3d.geometry.TriangleMesh.create_icosahedron(radius=1.0)
    elif shape == "octahedron":
        # Six vertices, whatever is asked.
        make = lambda: o3d.geometry.TriangleMesh.create_octahedron(radius=1.0)
    elif shape == "mobius":
        # length_split x width_split vertices, one twist.
        across = max(2, round(math.sqrt(vertices / 10)))
        along = max(3, round(vertices / across))
        make = lambda: o3d.geometry.TriangleMesh.create_mobius(length_split=along, width_split=across, twists=1)
    else:
        return None

    def build():
        mesh = make()
        if normals:
            mesh.compute_vertex_normals()
        return mesh

    counts = lambda m: (len(m.vertices), len(m.triangles))
    return build, counts


def vtk_mesh(shape, vertices, normals):
    import vtk
    if shape == "sphere":
        # theta x (phi - 2) + 2 vertices; its normals always.
        n = max(3, round(math.sqrt(vertices)))

        def build():
            s = vtk.vtkSphereSource()
            s.SetThetaResolution(n)
            s.SetPhiResolution(n + 2)
            s.Update()
            return s.GetOutput()
    elif shape in ("cone", "cylinder", "cylinder-shape"):
        # The cone: resolution + 1 vertices (the apex and the rim; its cap one
        # polygon), no normals. The cylinder: 4 x resolution (each rim twice, for
        # the side's normals and the caps'), with normals. VTK clamps the
        # resolution to 512.
        cone = shape == "cone"
        n = max(3, round(vertices - 1 if cone else vertices / 4))

        def build():
            s = vtk.vtkConeSource() if cone else vtk.vtkCylinderSource()
            s.SetResolution(n)
            s.Update()
            return s.GetOutput()
    elif shape in ("box", "icosphere", "octahedron"):
        # vtkCubeSource: 24 vertices (each corner once a face, for its normals);
        # vtkPlatonicSolidSource's icosahedron: 12, its octahedron 6. One size,
        # whatever is asked.
        def build():
            if shape == "box":
                s = vtk.vtkCubeSource()
            else:
                s = vtk.vtkPlatonicSolidSource()
                if shape == "icosphere":
                    s.SetSolidTypeToIcosahedron()
                else:
                    s.SetSolidTypeToOctahedron()
            s.Update()
            return s.GetOutput()
    elif shape == "plane":
        # vtkPlaneSource: (x + 1) x (y + 1) vertices, a quad a cell, with normals.
        n = max(1, round(math.sqrt(vertices)) - 1)

        def build():
            s = vtk.vtkPlaneSource()
            s.SetXResolution(n)
            s.SetYResolution(n)
            s.Update()
            return s.GetOutput()
    elif shape == "capsule":
        # vtkCapsuleSource: about 2 theta phi vertices (theta twice phi), with normals.
        phi = max(3, round(math.sqrt(vertices / 4)))

        def build():
            s = vtk.vtkCapsuleSource()
            s.SetThetaResolution(2 * phi)
            s.SetPhiResolution(phi)
            s.SetCylinderLength(1.0)
            s.Update()
            return s.GetOutput()
    elif shape == "disk":
        # vtkDiskSource: an annulus of (radial + 1) x circumferential vertices, no normals.
        rings = max(1, round(math.sqrt(vertices / 8)))
        around = max(3, round(vertices / (rings + 1)))

        def build():
            s = vtk.vtkDiskSource()
            s.SetInnerRadius(0.25)
            s.SetRadialResolution(rings)
            s.SetCircumferentialResolution(around)
            s.Update()
            return s.GetOutput()
    else:
        # u x v vertices, with normals.
        if shape == "klein":
            u = v = max(3, round(math.sqrt(vertices)))
            function = vtk.vtkParametricKlein
        elif shape == "mobius":
            # u round the strip, v across it.
            v = max(2, round(math.sqrt(vertices / 10)))
            u = max(3, round(vertices / v))
            function = vtk.vtkParametricMobius
        elif shape == "torus":
            v = max(3, round(math.sqrt(vertices / 5)))
            u = 5 * v
            function = vtk.vtkParametricTorus
        elif shape == "superellipsoid":
            u = v = max(3, round(math.sqrt(vertices)))
            function = vtk.vtkParametricSuperEllipsoid
        else:
            return None

        def build():
            s = vtk.vtkParametricFunctionSource()
            s.SetParametricFunction(function())
            s.SetUResolution(u)
            s.SetVResolution(v)
            s.Update()
            return s.GetOutput()

    return build, lambda m: (m.GetNumberOfPoints(), vtk_triangles(m))


def vtk_triangles(mesh):
    """The triangles a VTK mesh's polygons make, n - 2 for a polygon of n corners."""
    from vtk.util.numpy_support import vtk_to_numpy
    offsets = vtk_to_numpy(mesh.GetPolys().GetOffsetsArray())
    return int((offsets[1:] - offsets[:-1] - 2).sum())


def main(argv):
    if len(argv) not in (5, 6) or argv[1] not in ("open3d", "vtk") or (len(argv) == 6 and argv[5] != "normals"):
        sys.stderr.write(__doc__.split("\n\n")[0] + "\n")
        return 2
    library, shape, vertices, repeats = argv[1], argv[2], float(argv[3]), int(argv[4])
    normals = len(argv) == 6
    made = (open3d_mesh if library == "open3d" else vtk_mesh)(shape, vertices, normals)
    if made is None:
        sys.stderr.write("peer_generation: %s has no %s\n" % (library, shape))
        return 2
    build, counts = made
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    times = []
    mesh = None
    for _ in range(max(1, repeats)):
        mesh = None
        start = time.perf_counter()
        mesh = build()
        times.append(time.perf_counter() - start)
    vertex_count, triangle_count = counts(mesh)
    print("seconds\t%.6f" % statistics.median(times))
    print("vertices\t%d" % vertex_count)
    print("triangles\t%d" % triangle_count)
    print("rss_before_kib\t%d" % before)
    print("rss_peak_kib\t%d" % resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
