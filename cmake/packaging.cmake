# `cpack -G DEB` in the build tree: one Debian package of everything the tree
# installs (programs, manual pages, libraries, headers, package files, README
# and pictures), its Depends worked out from the programs' shared libraries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME primitive-viewers)
if(PROJECT_VERSION)
  set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
else()
  set(CPACK_PACKAGE_VERSION 0.1.0)
endif()
set(CPACK_PACKAGE_CONTACT "The primitive_viewers developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive 3-D viewers of parametric surface primitives")
set(CPACK_PACKAGE_DESCRIPTION
    "Six small OpenGL/GLUT programs: conicview, globeview, luneview, bandview and ringview show fixed scenes of cone frustums, spheres, sphere wedges, helical bands and tori that turn with the mouse; superquadric shows a spinning, textured superquadric ellipsoid or toroid changed from the keyboard.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
