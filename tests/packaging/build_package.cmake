# Runs cpack in the build folder; a package left from an earlier run never stands in
# for one this run failed to make.
file(REMOVE "${DEB}")
execute_process(COMMAND "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake"
                WORKING_DIRECTORY "${BUILD_DIR}" COMMAND_ERROR_IS_FATAL ANY)
if(NOT EXISTS "${DEB}")
  message(FATAL_ERROR "cpack did not make ${DEB}")
endif()
