# cmake -DSOURCE_DIR=... -DSCRATCH=... -P configure_without_test_libraries.cmake
# Without GoogleTest, X11, libpng or Python's headers a configure succeeds with one message naming
# what is missing and what is left out, and the programs build; with CI set it fails.

function(configure name expect_ok expect_text)
  set(dir "${SCRATCH}/${name}")
  file(REMOVE_RECURSE "${dir}")
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${dir}" ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " err "${err}")
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: the configure failed:\n${err}")
  elseif(NOT expect_ok AND rc EQUAL 0)
    message(FATAL_ERROR "${name}: the configure succeeded, but CI is set")
  endif()
  if(NOT err MATCHES "${expect_text}")
    message(FATAL_ERROR "${name}: no message matching \"${expect_text}\" in:\n${err}")
  endif()
  string(REGEX MATCHALL "Not found:" notes "${err}")
  list(LENGTH notes count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${name}: ${count} messages instead of one:\n${err}")
  endif()
  message(STATUS "${name}: as expected")
endfunction()

# The CI variable of the calling run must not decide the plain cases.
unset(ENV{CI})
configure(no_gtest TRUE "Not found: GoogleTest .*Left out: the unit tests, the fuzz checks, the end-to-end tests"
          -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)
configure(no_x11 TRUE "Not found: the X11 and XTest headers .*Left out: the end-to-end tests, the screenshot tool"
          -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON)
configure(no_png TRUE "Not found: libpng .*Left out: the end-to-end tests, the screenshot tool"
          -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON)
configure(no_python TRUE "Not found: Python 3 .*Left out: the Python module primitive_geometry, the Blender add-on"
          -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON)
set(ENV{CI} 1)
configure(no_gtest_under_ci FALSE "Not found: GoogleTest .*With CI set no test may be left out"
          -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)
configure(no_python_under_ci FALSE "Not found: Python 3 .*With CI set no test may be left out"
          -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON)
unset(ENV{CI})

# The programs still build where the tests are left out.
execute_process(COMMAND ${CMAKE_COMMAND} --build "${SCRATCH}/no_gtest" -j 8 --target conicview superquadric
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "no_gtest: the programs did not build:\n${out}${err}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
