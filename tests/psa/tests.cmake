# Unique binary file names from a deep directory: a checkout path of 150
# characters must not shorten or merge them.
if(TARGET test_psa)
  set(_deep ${CMAKE_BINARY_DIR}/tests/tmp/deep)
  string(LENGTH "${_deep}" _len)
  while(_len LESS 150)
    string(APPEND _deep "/d123456789")
    string(LENGTH "${_deep}" _len)
  endwhile()
  add_test(NAME psa_unique_file_deep_dir
    COMMAND test_psa --gtest_filter=PsaUniqueFile.*)
  set_tests_properties(psa_unique_file_deep_dir PROPERTIES ENVIRONMENT "ZRDK_TEST_TMP=${_deep}")
endif()
