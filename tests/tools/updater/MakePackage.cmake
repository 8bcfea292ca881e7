# cmake -DCPACK=<cpack> -DBUILD=<build folder> -DOUT=<folder> -P MakePackage.cmake
# The program's package made by cpack from the build as a release is made, in OUT alone.
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${CPACK}" --config "${BUILD}/CPackConfig.cmake" -G DEB -B "${OUT}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE_RECURSE "${OUT}")
  message(FATAL_ERROR "cpack made no package: ${result}")
endif()
file(GLOB packages "${OUT}/quillmerefmx_*.deb")
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages in ${OUT}, not one")
endif()
