#!/usr/bin/python3
"""peer_generation.py LIBRARY SHAPE VERTICES REPEATS [normals]: times a peer
library's generation of an indexed triangle mesh of about VERTICES vertices,
the median of REPEATS generations in this process, the import not counted.

LIBRARY is open3d (TriangleMesh.create_sphere / create_torus; with "normals",
compute_vertex_normals as well) or vtk (vtkSphereSource, vtkParametricTorus
and vtkParametricSuperEllipsoid through vtkParametricFunctionSource, which
make their normals). Prints "key<TAB>value" lines, as mesh_generation does."""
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
    else:
        # u x v vertices, with normals.
        if shape == "torus":
            v = max(3, round(math.sqrt(vertices / 5)))
            u = 5 * v
            function = vtk.vtkParametricTorus
        else:
            u = v = max(3, round(math.sqrt(vertices)))
            function = vtk.vtkParametricSuperEllipsoid

        def build():
            s = vtk.vtkParametricFunctionSource()
            s.SetParametricFunction(function())
            s.SetUResolution(u)
            s.SetVResolution(v)
            s.Update()
            return s.GetOutput()

    counts = lambda m: (m.GetNumberOfPoints(), m.GetNumberOfPolys())
    return build, counts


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
