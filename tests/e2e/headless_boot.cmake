execute_process(COMMAND ${APP} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "app failed: ${rc}")
endif()
