# Runs blender_check.py in a background Blender, or says SKIPPED (fails with CI
# set) where there is no Blender.
find_program(BLENDER blender)
if(NOT BLENDER)
  if(DEFINED ENV{CI})
    message(FATAL_ERROR "blender is not installed (CI is set: the check must run)")
  endif()
  message("SKIPPED: blender is not installed (tools/test installs it)")
  return()
endif()
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${BLENDER} -b --factory-startup --python-exit-code 1 --python ${SCRIPT} -- ${PRIMGEN} ${WORK}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
# Blender's own chatter stays out; the check's lines are shown.
string(REGEX MATCHALL "(FAULT|Traceback|Error)[^\n]*\n|[^\n]*closer than the import[^\n]*\n|[0-9]+ shapes, [^\n]*\n" lines "${out}${err}")
string(JOIN "" lines ${lines})
message("${lines}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "blender_check.py failed (status ${status})")
endif()
