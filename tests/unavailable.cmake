# For the test scripts run with cmake -P: unavailable(WHAT) says that a test
# cannot run for want of WHAT and skipped (CTest's SKIP_REGULAR_EXPRESSION
# "SKIPPED:"), or fails it when CI is set, where every test must run.
function(unavailable what)
  if(DEFINED ENV{CI})
    message(FATAL_ERROR "${what} (CI is set: this test must run)")
  endif()
  message("SKIPPED: ${what}")
endfunction()
