# Configures the outside project afresh in its own folder and builds its probe objects.
# Run as cmake -P with QFMX_SOURCE_DIR, OUTSIDE_SOURCE_DIR, OUTSIDE_BINARY_DIR, GENERATOR,
# C_COMPILER, CXX_COMPILER and (may be empty) LAUNCHER.
file(REMOVE_RECURSE ${OUTSIDE_BINARY_DIR})
set(configure ${CMAKE_COMMAND} -S ${OUTSIDE_SOURCE_DIR} -B ${OUTSIDE_BINARY_DIR} -G ${GENERATOR}
              -DQFMX_SOURCE_DIR=${QFMX_SOURCE_DIR} -DCMAKE_BUILD_TYPE=Debug
              -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
if(LAUNCHER)
  list(APPEND configure -DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER} -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
execute_process(COMMAND ${configure} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring the outside project failed (${result})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${OUTSIDE_BINARY_DIR} --target qfmx_outside_probe
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "building the outside probe failed (${result})")
endif()
