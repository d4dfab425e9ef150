# cmake -DBUILD_DIR=... -DSCRATCH=... -DREFERENCE=... -DREADME=... -DUNINSTALL=...
#       [-DEXTRA_FLAGS=...] -P run_consumer.cmake
# Installs the build into a scratch prefix, builds the consumer against it with
# find_package and with pkg-config, runs both (each checks its own sink's counts
# and the PLY it writes and reads back) and checks they print what the same
# program built in the tree (REFERENCE) prints. Then builds the README's own
# example program with the README's CMakeLists.txt and with its pkg-config
# command, as the README has them, runs both, and uninstalls: no file is left
# in the prefix, nor a folder of the tree's own.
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

# The README's example: the fenced block of LANGUAGE after the README's words AFTER.
file(READ ${README} readme)
function(readme_block after language variable)
  string(FIND "${readme}" "${after}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the README no longer says '${after}'")
  endif()
  string(SUBSTRING "${readme}" ${at} -1 rest)
  string(FIND "${rest}" "\n```${language}\n" from)
  if(from EQUAL -1)
    message(FATAL_ERROR "no ```${language} block after '${after}' in the README")
  endif()
  string(LENGTH "\n```${language}\n" skip)
  math(EXPR from "${from} + ${skip}")
  string(SUBSTRING "${rest}" ${from} -1 rest)
  string(FIND "${rest}" "```\n" to)
  string(SUBSTRING "${rest}" 0 ${to} block)
  set(${variable} "${block}" PARENT_SCOPE)
endfunction()
readme_block("A program of your own, `prog.cpp`" cpp program)
readme_block("Its `CMakeLists.txt`" cmake lists)
readme_block("or, without CMake" sh command)
file(WRITE ${SCRATCH}/readme/prog.cpp "${program}")
file(WRITE ${SCRATCH}/readme/CMakeLists.txt "${lists}")
run(${CMAKE_COMMAND} -S ${SCRATCH}/readme -B ${SCRATCH}/readme/build -DCMAKE_PREFIX_PATH=${SCRATCH}/prefix
    "-DCMAKE_CXX_FLAGS=${EXTRA_FLAGS}")
run(${CMAKE_COMMAND} --build ${SCRATCH}/readme/build)
string(STRIP "${command}" command)
string(REPLACE "c++ " "c++ ${EXTRA_FLAGS} " command "${command}")
execute_process(COMMAND sh -c "${command}" WORKING_DIRECTORY ${SCRATCH}/readme RESULT_VARIABLE status
                ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the README's command failed (${status}): ${command}\n${err}")
endif()
# The sphere of density 20 sends 21 strips of 21 vertex pairs.
foreach(program ${SCRATCH}/readme/build/myprogram ${SCRATCH}/readme/myprogram)
  file(REMOVE ${SCRATCH}/readme/sphere.ply)
  execute_process(COMMAND ${program} WORKING_DIRECTORY ${SCRATCH}/readme RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT out MATCHES "^882 vertices, [1-9][0-9]* triangles\n$")
    message(FATAL_ERROR "the README's program ${program} exited ${status} and printed '${out}' ${err}")
  endif()
  file(READ ${SCRATCH}/readme/sphere.ply head LIMIT 40)
  if(NOT head MATCHES "^ply\nformat binary_little_endian 1.0\n")
    message(FATAL_ERROR "the README's program ${program} wrote no PLY: '${head}'")
  endif()
endforeach()

# The uninstall step takes away everything the install put in place.
run(${CMAKE_COMMAND} -DMANIFEST=${BUILD_DIR}/install_manifest.txt -P ${UNINSTALL})
file(GLOB_RECURSE left LIST_DIRECTORIES false ${SCRATCH}/prefix/*)
file(GLOB_RECURSE folders LIST_DIRECTORIES true ${SCRATCH}/prefix/*)
list(FILTER folders INCLUDE REGEX "[Pp]rimitive[^/]*$")
if(left OR folders)
  message(FATAL_ERROR "uninstall left ${left} ${folders}")
endif()

file(REMOVE_RECURSE ${SCRATCH})
message(STATUS "the installed package builds and runs: ${from_package}")
