# cmake -DMODE=install|run -DDIR=... [-DSOURCE=... -DPRIMGEN=... -DPICTURE=... -DSNAPSHOT=... -DVIEWERS=...]
#       -P browser_test.cmake
# install: npm ci of the pinned three, puppeteer-core and gltf-validator (package.json and
# package-lock.json beside this script) into DIR, without a browser download;
# again only when the lock file changed.
# run: each program of VIEWERS (their paths, ;-separated) saved at start-up by
# the snapshot tool as DIR/frames/NAME.png, then node --test
# render_gltf.test.mjs, files and screenshots in DIR/run.
# Without node, npm or chromium the test says SKIPPED, or fails when CI is set.
include(${CMAKE_CURRENT_LIST_DIR}/../unavailable.cmake)

set(chromium /usr/lib/chromium/chromium)
if(MODE STREQUAL "install")
  find_program(NPM npm)
  if(NOT NPM)
    unavailable("npm is not installed")
    return()
  endif()
  file(MAKE_DIRECTORY ${DIR})
  set(lock ${CMAKE_CURRENT_LIST_DIR}/package-lock.json)
  if(EXISTS ${DIR}/node_modules/.package-lock.json AND EXISTS ${DIR}/package-lock.json)
    file(SHA256 ${lock} want)
    file(SHA256 ${DIR}/package-lock.json have)
    if(want STREQUAL have)
      return()
    endif()
  endif()
  file(COPY ${CMAKE_CURRENT_LIST_DIR}/package.json ${lock} DESTINATION ${DIR})
  set(ENV{PUPPETEER_SKIP_DOWNLOAD} 1)
  execute_process(COMMAND ${NPM} ci --no-audit --no-fund WORKING_DIRECTORY ${DIR} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    file(REMOVE ${DIR}/package-lock.json)
    unavailable("npm ci of the pinned modules failed (${result})")
  endif()
  return()
endif()

find_program(NODE node)
if(NOT NODE)
  unavailable("node is not installed")
  return()
endif()
if(NOT EXISTS ${chromium})
  unavailable("${chromium} is not installed (Debian's chromium package)")
  return()
endif()
if(NOT EXISTS ${DIR}/node_modules/puppeteer-core/package.json OR NOT EXISTS ${DIR}/node_modules/three/package.json)
  unavailable("three and puppeteer-core are not installed under ${DIR}")
  return()
endif()
if(NOT SNAPSHOT)
  unavailable("the snapshot tool is not built (it needs the X test libraries)")
  return()
endif()
set(frames ${DIR}/frames)
file(REMOVE_RECURSE ${frames})
file(MAKE_DIRECTORY ${frames})
# Under the sanitizers the programs run with leak checking off, as in the
# end-to-end tests: Mesa's DRI driver is unloaded before exit and its
# allocations would be reported as leaks of an unknown module.
foreach(program IN LISTS VIEWERS)
  get_filename_component(name ${program} NAME)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                          ${SNAPSHOT} --still-clock ${frames}/${name}.png ${program}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    unavailable("the snapshot tool could not save ${name}'s frame (${result}): ${output}${errors}")
    return()
  endif()
endforeach()
set(ENV{FRAMES} ${frames})
set(ENV{PRIMGEN} ${PRIMGEN})
set(ENV{MODULES} ${DIR})
set(ENV{CHROMIUM} ${chromium})
set(ENV{OUT} ${DIR}/run)
set(ENV{PROGRAM_PICTURE} ${PICTURE})
execute_process(COMMAND ${NODE} --test --test-concurrency=1 --test-reporter=tap
                        ${CMAKE_CURRENT_LIST_DIR}/render_gltf.test.mjs RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "three.js in Chromium did not draw primgen's files as they should look "
                      "(status ${result}; screenshots in ${DIR}/run/screenshots)")
endif()
