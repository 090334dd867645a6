# The diag tests read the catalog built by data/msg and check syslog output through a
# socket bound at /dev/log, which only one test at a time may hold.
if(TARGET test_diag)
  add_dependencies(test_diag zrdk_krvmsg_cat)
  target_compile_definitions(test_diag PRIVATE ZRDK_KRVMSG_CAT_DIR="${ZRDK_KRVMSG_CAT_DIR}")
  add_test(NAME diag.SyslogOutput COMMAND test_diag --gtest_filter=MessageSyslog.*)
  set_tests_properties(diag.SyslogOutput PROPERTIES
    RESOURCE_LOCK syslog
    SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
    ENVIRONMENT "ZRDK_SYSLOG_TEST=1;ZRDK_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp")
endif()
