# Configures and builds the probe project with one header and one source, and says whether the build
# went as the row expects: built (BUILDS=1), or refused with the check's words or a missing UI header.
file(REMOVE_RECURSE ${BINARY})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${PROBE} -B ${BINARY} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
          -DQt6_DIR=${QT_DIR} -DTAVISENT_SOURCE_DIR=${TAVISENT_SOURCE_DIR} -DHEADER=${HEADER} -DSOURCE=${SOURCE}
  RESULT_VARIABLE configured OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the probe project did not configure:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} RESULT_VARIABLE built OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(BUILDS)
  if(NOT built EQUAL 0)
    message(FATAL_ERROR "${HEADER} with ${SOURCE} was refused:\n${out}")
  endif()
else()
  if(built EQUAL 0)
    message(FATAL_ERROR "${HEADER} with ${SOURCE} passed the check")
  endif()
  if(NOT out MATCHES "reaches for the user interface|below the user interface|QWidget: No such file|undefined reference to .QMessageBox")
    message(FATAL_ERROR "${HEADER} failed for another reason:\n${out}")
  endif()
endif()
