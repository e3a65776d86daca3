# Runs artgen into OUT/a and OUT/b from scratch; fails when either run fails.
file(REMOVE_RECURSE ${OUT})
foreach(run a b)
  execute_process(COMMAND ${ARTGEN} ${OUT}/${run} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "artgen ${OUT}/${run} failed: ${status}")
  endif()
endforeach()
