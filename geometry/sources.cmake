# The geometry core's sources, for its library here and for the web build (web/wasm).
set(GEOMETRY_SOURCES 3DMath.cpp conic.cpp sphere.cpp torus.cpp shapes.cpp standard_shapes.cpp faced_grid.cpp mesh_instances.cpp mesh_builder.cpp
                     scene.cpp grid_topology.cpp grid_solid.cpp parallel_blocks.cpp mesh_edges.cpp weld.cpp mesh_repair.cpp
                     orient.cpp solid_records.cpp welded_solid.cpp solid_check.cpp face_crossings.cpp mesh_report.cpp solid.cpp portable.cpp)
