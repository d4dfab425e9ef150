# cmake -DPROGRAM=... -P no_window_libraries.cmake
# Fails if PROGRAM needs a window system or GL library: GLUT, GLU, X11 or any GL
# (libGL, libOpenGL, libGLX, libGLdispatch), among the libraries it names itself
# (readelf's NEEDED entries) or among all it loads (ldd).
foreach(tool readelf ldd)
  find_program(${tool}_path ${tool})
  if(NOT ${tool}_path)
    message(FATAL_ERROR "no ${tool} to read ${PROGRAM}'s libraries with")
  endif()
endforeach()
execute_process(COMMAND ${readelf_path} -d ${PROGRAM} RESULT_VARIABLE s1 OUTPUT_VARIABLE needed ERROR_VARIABLE e1)
execute_process(COMMAND ${ldd_path} ${PROGRAM} RESULT_VARIABLE s2 OUTPUT_VARIABLE loaded ERROR_VARIABLE e2)
if(NOT s1 EQUAL 0 OR NOT s2 EQUAL 0 OR NOT needed MATCHES "NEEDED" OR NOT loaded MATCHES "libc\\.so")
  message(FATAL_ERROR "cannot read the libraries of ${PROGRAM}:\n${e1}${e2}")
endif()
foreach(list needed loaded)
  string(REGEX MATCHALL "lib(glut|GLU|X11|GL|OpenGL)[A-Za-z0-9_.+-]*" found "${${list}}")
  if(found)
    message(FATAL_ERROR "${PROGRAM} needs ${found}; all it ${list}:\n${${list}}")
  endif()
endforeach()
message(STATUS "${PROGRAM} needs no GLUT, GLU, X11 or GL")
