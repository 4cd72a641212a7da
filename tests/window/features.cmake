# The reader-features window test: font drop-down and search in the real reader
# (vellomira-driven) under Xvfb, clicks sent with xdotool. Included from this
# folder's CMakeLists.txt.
if(TARGET vellomira-driven)
  find_program(VELLOMIRA_XVFB_RUN xvfb-run REQUIRED)
  find_program(VELLOMIRA_NODE node REQUIRED)
  add_test(NAME window_features
    COMMAND "${CMAKE_COMMAND}" -E env
            "VELLOMIRA_DRIVEN=$<TARGET_FILE:vellomira-driven>"
            "${VELLOMIRA_XVFB_RUN}" -a -s "-screen 0 1600x1000x24"
            "${VELLOMIRA_NODE}" --test --test-concurrency=1 "${CMAKE_CURRENT_LIST_DIR}/features.test.mjs")
  set_tests_properties(window_features PROPERTIES TIMEOUT 600 LABELS window)
endif()
