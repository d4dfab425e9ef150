# The installable library: the geometry core, the superquadric geometry, the
# formula surfaces and the mesh writers, as the package PrimitiveGeometry
# (imported targets PrimitiveGeometry::geometry, PrimitiveGeometry::superquadric,
# PrimitiveGeometry::parametric and PrimitiveGeometry::meshio) and the pkg-config module primitive-geometry.
# Headers go to include/primitive_geometry/ and are included by that path. All of
# it is the install component "dev" (the -dev Debian package).
include(CMakePackageConfigHelpers)

# The -dev package's Depends: what programs built against the library compile and
# link with, one Debian package for each Requires and -l of primitive-geometry.pc
# and each find_dependency of PrimitiveGeometryConfig.cmake (a test checks that).
set(PRIMITIVE_DEV_DEPENDS "libgl-dev | libgl1-mesa-dev" libtinygltf-dev libpng-dev libzip-dev zlib1g-dev libmuparser-dev
    "libc6-dev | libc-dev")

set(PRIMITIVE_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/primitive_geometry)
set(PRIMITIVE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/PrimitiveGeometry)

# primitive_library(target [EXPORT_NAME name]): installs the target's archive and
# public headers into the package.
function(primitive_library target)
  cmake_parse_arguments(L "" "EXPORT_NAME" "" ${ARGN})
  if(NOT L_EXPORT_NAME)
    set(L_EXPORT_NAME ${target})
  endif()
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${L_EXPORT_NAME}
                        OUTPUT_NAME primitive_${L_EXPORT_NAME})
  target_include_directories(${target} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${target} INTERFACE $<INSTALL_INTERFACE:OpenGL::GL>)
  install(TARGETS ${target} EXPORT PrimitiveGeometryTargets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
          PUBLIC_HEADER DESTINATION ${PRIMITIVE_INCLUDE_DIR} COMPONENT dev)
endfunction()

function(install_primitive_package)
  install(EXPORT PrimitiveGeometryTargets NAMESPACE PrimitiveGeometry::
          DESTINATION ${PRIMITIVE_CMAKE_DIR} COMPONENT dev)
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/PrimitiveGeometryConfig.cmake.in
                                ${PROJECT_BINARY_DIR}/PrimitiveGeometryConfig.cmake
                                INSTALL_DESTINATION ${PRIMITIVE_CMAKE_DIR})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/PrimitiveGeometryConfigVersion.cmake
                                   COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/PrimitiveGeometryConfig.cmake
                ${PROJECT_BINARY_DIR}/PrimitiveGeometryConfigVersion.cmake
          DESTINATION ${PRIMITIVE_CMAKE_DIR} COMPONENT dev)
  # The .pc file finds its prefix from where it lies, so `cmake --install --prefix` anywhere works.
  file(RELATIVE_PATH PC_RELATIVE_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/primitive-geometry.pc.in
                 ${PROJECT_BINARY_DIR}/primitive-geometry.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/primitive-geometry.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
endfunction()
