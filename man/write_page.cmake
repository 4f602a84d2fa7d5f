# Build-time part of man/CMakeLists.txt: scdoc SOURCE into the roff page ROFF, and ROFF.gz
# beside it (gzip -9 without the name and time stamp, so that the same page gives the same
# bytes). Expects SCDOC, GZIP, SOURCE and ROFF.
execute_process(COMMAND "${SCDOC}" INPUT_FILE "${SOURCE}" OUTPUT_FILE "${ROFF}"
                RESULT_VARIABLE scdoc_result ERROR_VARIABLE scdoc_error)
if(NOT scdoc_result EQUAL 0)
  file(REMOVE "${ROFF}")
  message(FATAL_ERROR "scdoc cannot read ${SOURCE}: ${scdoc_error}")
endif()
execute_process(COMMAND "${GZIP}" -9 -n -c INPUT_FILE "${ROFF}" OUTPUT_FILE "${ROFF}.gz"
                RESULT_VARIABLE gzip_result)
if(NOT gzip_result EQUAL 0)
  message(FATAL_ERROR "gzip cannot compress ${ROFF}")
endif()
