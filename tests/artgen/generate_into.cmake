# Runs artgen into OUT from scratch; fails when the run fails.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${ARTGEN} ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "artgen ${OUT} failed: ${status}")
endif()
