# cmake -DMODE=build|run -DSOURCE=... -DBUILD=... [-DDIR=... -DPRIMGEN=...] -P web_test.cmake
# build: configures and builds the web build (Emscripten's toolchain, as the web
# preset does) in BUILD, which makes the page's site/ there.
# run: node --test web_page.test.mjs on BUILD/site, downloads and screenshot in BUILD/run.
# Without Emscripten, node or chromium the test says SKIPPED, or fails when CI is set.
include(${CMAKE_CURRENT_LIST_DIR}/../unavailable.cmake)

set(toolchain /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
if(MODE STREQUAL "build")
  if(NOT EXISTS ${toolchain})
    unavailable("Emscripten is not installed (Debian's emscripten package)")
    return()
  endif()
  # Its linker runs Debian's acorn from node's path.
  set(ENV{NODE_PATH} /usr/share/nodejs)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -DCMAKE_TOOLCHAIN_FILE=${toolchain}
                          -DCMAKE_BUILD_TYPE=Release RESULT_VARIABLE result OUTPUT_QUIET)
  if(result EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} -j 4 RESULT_VARIABLE result OUTPUT_QUIET)
  endif()
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the web build failed (status ${result})")
  endif()
  return()
endif()

find_program(NODE node)
set(chromium /usr/lib/chromium/chromium)
if(NOT NODE)
  unavailable("node is not installed")
  return()
endif()
if(NOT EXISTS ${chromium})
  unavailable("${chromium} is not installed (Debian's chromium package)")
  return()
endif()
if(NOT EXISTS ${BUILD}/site/primweb.wasm)
  unavailable("the web build's page is not in ${BUILD}/site")
  return()
endif()
if(NOT EXISTS ${DIR}/node_modules/puppeteer-core/package.json)
  unavailable("puppeteer-core is not installed under ${DIR}")
  return()
endif()
set(ENV{SITE} ${BUILD}/site)
set(ENV{PRIMGEN} ${PRIMGEN})
set(ENV{MODULES} ${DIR})
set(ENV{CHROMIUM} ${chromium})
set(ENV{OUT} ${BUILD}/run)
execute_process(COMMAND ${NODE} --test --test-concurrency=1 --test-reporter=tap
                        ${CMAKE_CURRENT_LIST_DIR}/web_page.test.mjs RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the explorer page did not behave as it should (status ${result}; files in ${BUILD}/run)")
endif()
