# Formats the manual page PAGE with GROFF, all warnings on; fails on any message.
execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -z ${PAGE} RESULT_VARIABLE status ERROR_VARIABLE messages)
if(NOT status EQUAL 0 OR NOT messages STREQUAL "")
  message(FATAL_ERROR "${PAGE} does not format cleanly (status ${status}):\n${messages}")
endif()
