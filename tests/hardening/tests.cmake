# Hostile input end to end: the built zrdkmpgt as a process with the real
# templates and data of this build, tidy for page structure, strace for the
# files the program opens and a private /dev/log for its system log records.
file(GLOB _hard_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(test_hardening ${_hard_tests})
target_link_libraries(test_hardening PRIVATE zrdk_testsupport GTest::gtest_main)
add_dependencies(test_hardening zrdkmpgt zrdkmpst zrdk_templates zrdk_prefs_data zrdk_krvmsg_cat)
gtest_discover_tests(test_hardening DISCOVERY_MODE PRE_TEST
  PROPERTIES ENVIRONMENT "ZRDK_TEST_TMP=${CMAKE_BINARY_DIR}/tests/tmp" TIMEOUT 900)
