# cmake -DBUILD_DIR=... -DSCRATCH=... -DREFERENCE=... [-DEXTRA_FLAGS=...] -P run_consumer.cmake
# Installs the build into a scratch prefix, builds the consumer against it with
# find_package and with pkg-config, runs both (each checks its own sink's counts
# and the PLY it writes and reads back) and checks they print what the same
# program built in the tree (REFERENCE) prints.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${SCRATCH}/prefix)
run(${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${SCRATCH}/build
    -DCMAKE_PREFIX_PATH=${SCRATCH}/prefix -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_CXX_FLAGS=${EXTRA_FLAGS}")
run(${CMAKE_COMMAND} --build ${SCRATCH}/build)
file(MAKE_DIRECTORY ${SCRATCH}/package_out ${SCRATCH}/pkg_config_out ${SCRATCH}/reference_out)
run(${SCRATCH}/build/consumer ${SCRATCH}/package_out)
set(from_package "${out}")

file(GLOB_RECURSE pc ${SCRATCH}/prefix/*/primitive-geometry.pc)
get_filename_component(pcdir "${pc}" DIRECTORY)
set(ENV{PKG_CONFIG_PATH} "${pcdir}")
run(pkg-config --cflags --libs primitive-geometry)
string(STRIP "${out}" flags)
separate_arguments(flags UNIX_COMMAND "${EXTRA_FLAGS} ${flags}")
run(c++ -std=c++20 ${CMAKE_CURRENT_LIST_DIR}/consumer.cpp -o ${SCRATCH}/consumer_pc ${flags})
run(${SCRATCH}/consumer_pc ${SCRATCH}/pkg_config_out)
set(from_pkg_config "${out}")

run(${REFERENCE} ${SCRATCH}/reference_out)
set(expected "${out}")
foreach(line "sphere: 162 vertices" "roundcube: 256 vertices" "torus counted: 1 batches, 1202 vertices"
             "sphere counted: 13 batches, 338 vertices" "roundcube counted: 1 batches, 168 vertices"
             "ply: 194 vertices")
  string(FIND "${expected}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the tree's own build printed no '${line}':\n${expected}")
  endif()
endforeach()
foreach(result from_package from_pkg_config)
  if(NOT "${${result}}" STREQUAL "${expected}")
    message(FATAL_ERROR "${result} printed:\n${${result}}\nexpected (the same program built in the tree):\n${expected}")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
message(STATUS "the installed package builds and runs: ${from_package}")
