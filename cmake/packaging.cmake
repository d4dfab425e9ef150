# `cpack -G DEB` in the build tree: one Debian package per install component.
#   primitive-viewers      (runtime): the programs, their manual pages, the README
#                          and its pictures; Depends from the programs' shared libraries.
#   primitive-viewers-dev  (dev): the library's headers, static archives, CMake
#                          package and pkg-config file; Depends on the GL and
#                          tinygltf development packages its users compile against.
#   python3-primitive-geometry (python, where the module is built): the Python
#                          package and the Blender add-on; Depends on the Python
#                          it was built for, numpy and its shared libraries.
# Each has its copyright file in /usr/share/doc/PACKAGE/copyright. A new package
# is one more viewers_deb_component() call and the COMPONENT on its install()s.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME primitive-viewers)
if(PROJECT_VERSION)
  set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
else()
  set(CPACK_PACKAGE_VERSION 0.1.0)
endif()
set(CPACK_PACKAGE_CONTACT "The primitive_viewers developers")
# No CPACK_PACKAGE_DESCRIPTION_SUMMARY: each package's own first line is its summary.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_COMPONENTS_ALL "")

# viewers_deb_component(COMPONENT PACKAGE SECTION SUMMARY DESCRIPTION
#                       [SHLIBDEPS] [DEPENDS dependency...])
function(viewers_deb_component component package section summary description)
  cmake_parse_arguments(C "SHLIBDEPS" "" "DEPENDS" ${ARGN})
  string(TOUPPER "${component}" up)
  set(CPACK_DEBIAN_${up}_PACKAGE_NAME "${package}" PARENT_SCOPE)
  set(CPACK_DEBIAN_${up}_PACKAGE_SECTION "${section}" PARENT_SCOPE)
  set(CPACK_DEBIAN_${up}_DESCRIPTION "${summary}\n${description}" PARENT_SCOPE)
  set(CPACK_DEBIAN_${up}_PACKAGE_SHLIBDEPS ${C_SHLIBDEPS} PARENT_SCOPE)
  if(C_DEPENDS)
    string(JOIN ", " depends ${C_DEPENDS})
    set(CPACK_DEBIAN_${up}_PACKAGE_DEPENDS "${depends}" PARENT_SCOPE)
  endif()
  install(FILES "${PROJECT_SOURCE_DIR}/cmake/copyright" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}"
          COMPONENT ${component})
  set(CPACK_COMPONENTS_ALL ${CPACK_COMPONENTS_ALL} ${component} PARENT_SCOPE)
endfunction()

viewers_deb_component(runtime primitive-viewers graphics
  "interactive 3-D viewers of parametric surface primitives"
  "Six small OpenGL/GLUT programs: conicview, globeview, luneview, bandview and ringview show fixed scenes of cone frustums, spheres, sphere wedges, helical bands and tori that turn with the mouse; superquadric shows a spinning, textured superquadric ellipsoid or toroid changed from the keyboard. primgen writes any of their shapes or scenes as OBJ, PLY, STL or glTF; primview edits every parameter of every shape live."
  SHLIBDEPS)
viewers_deb_component(dev primitive-viewers-dev libdevel
  "parametric surface primitives as GL calls or triangle meshes (development files)"
  "The geometry library of the primitive viewers: every tessellator through one vertex sink, as immediate-mode OpenGL or as an indexed triangle mesh, and the mesh writers (OBJ, PLY, STL, glTF). Headers, static libraries, the CMake package PrimitiveGeometry and the pkg-config module primitive-geometry."
  DEPENDS "libgl-dev | libgl1-mesa-dev" libtinygltf-dev libzip-dev)
if(TARGET primitive_geometry_core)
  viewers_deb_component(python python3-primitive-geometry python
    "parametric surface primitives as numpy arrays, and a Blender add-on"
    "The Python package primitive_geometry: every shape of the primitive viewers as a function whose keywords are primgen's options, each viewer's start-up scene, meshes as numpy arrays (welded solids or the OpenGL stream as drawn) and written as OBJ, PLY, STL or glTF. With it the Blender add-on parametric_primitives, in Add > Mesh > Parametric primitives."
    SHLIBDEPS
    DEPENDS ${PRIMITIVE_PYTHON_DEPENDS})
endif()
include(CPack)
