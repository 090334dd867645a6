# Load and faults through the installed tree behind a real lighttpd on loopback.
# Plain build only: under the sanitizers 2,000 CGI runs take too long.
if(NOT ZRDK_SANITIZE)
  set(_load_dir ${CMAKE_CURRENT_LIST_DIR})
  set(_load_work ${CMAKE_BINARY_DIR}/tests/load)
  file(MAKE_DIRECTORY ${_load_work})
  add_test(NAME load_requests COMMAND bash ${_load_dir}/load_test.sh ${CMAKE_BINARY_DIR})
  # Its own mount namespace (the tmpfs root disappears with the test); skipped
  # with its reason where there is none.
  add_test(NAME load_faults COMMAND bash ${_load_dir}/faults_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(load_requests load_faults PROPERTIES
    ENVIRONMENT "TMPDIR=${_load_work}" TIMEOUT 300)
  set_tests_properties(load_faults PROPERTIES SKIP_RETURN_CODE 77)
endif()
