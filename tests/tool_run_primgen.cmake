# cmake -DSOURCE_DIR=... -DSCRATCH=... -P tool_run_primgen.cmake
# tools/run primgen builds primgen and runs it, without a display, in the folder
# tools/run was started from: the file lands there, and primgen's status is its own.
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND env -u DISPLAY "${SOURCE_DIR}/tools/run" primgen sphere --density 8 -o sphere.ply
                WORKING_DIRECTORY "${SCRATCH}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS "${SCRATCH}/sphere.ply")
  message(FATAL_ERROR "tools/run primgen sphere -o sphere.ply: status ${rc}, no sphere.ply in the caller's folder\n${out}${err}")
endif()
file(READ "${SCRATCH}/sphere.ply" head LIMIT 3 HEX)
if(NOT head STREQUAL "706c79")  # "ply"
  message(FATAL_ERROR "sphere.ply is not a PLY file")
endif()
execute_process(COMMAND "${SOURCE_DIR}/tools/run" primgen no-such-shape -o x.ply
                WORKING_DIRECTORY "${SCRATCH}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "primgen: unknown shape 'no-such-shape'")
  message(FATAL_ERROR "tools/run primgen no-such-shape: status ${rc}, not primgen's 2\n${out}${err}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
