# cmake -DSOURCE_DIR=... -P tool_arguments.cmake
# Every script answers --help with its usage (status 0) and a bad option or a
# missing value with one line on standard error (status 2), before it installs
# or builds anything; tools/bench leaves docs/performance.md alone then.

# case: script, expected status, a pattern the output must match, the arguments.
function(expect script status pattern)
  execute_process(COMMAND "${SOURCE_DIR}/tools/${script}" ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(what "tools/${script} ${ARGN}")
  if(NOT rc EQUAL status)
    message(FATAL_ERROR "${what}: status ${rc}, not ${status}\n${out}${err}")
  endif()
  if(status EQUAL 0)
    if(NOT out MATCHES "^tools/${script}[ :]" OR NOT err STREQUAL "")
      message(FATAL_ERROR "${what}: the usage should start with tools/${script}:\n${out}${err}")
    endif()
  else()
    string(REGEX MATCHALL "\n" lines "${err}")
    list(LENGTH lines count)
    if(NOT out STREQUAL "" OR NOT count EQUAL 1 OR NOT err MATCHES "^tools/${script}: ${pattern}")
      message(FATAL_ERROR "${what}: expected one line \"tools/${script}: ${pattern}\", got:\n${out}${err}")
    endif()
  endif()
endfunction()

foreach(script run test reliability bench gallery install)
  expect(${script} 0 "" --help)
  expect(${script} 2 "unknown (option|argument) '--no-such-option'" --no-such-option)
endforeach()
expect(run 2 "there is no program 'conicveiw'; the eight are: conicview globeview luneview bandview ringview superquadric primview primgen"
       conicveiw -display :1)
expect(run 2 "the port must be a number, not 'x'" web x)
expect(reliability 2 "--duration needs a value" --duration)
expect(reliability 2 "--seed takes a whole number from 0 up, not 'x'" --seed x)
expect(bench 2 "--rounds needs a value" --rounds)
expect(bench 2 "--starts takes a whole number from 1 up, not '0'" --starts 0)
expect(install 2 "PREFIX is missing")

file(SHA256 "${SOURCE_DIR}/docs/performance.md" before)
expect(bench 2 "there is no viewer 'nosuchview'" conicview nosuchview)
file(SHA256 "${SOURCE_DIR}/docs/performance.md" after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "tools/bench with an unknown viewer changed docs/performance.md")
endif()
