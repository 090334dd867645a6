# Deployment tests: the installed tree (cmake --install into a temporary root) behind
# a real lighttpd on a free loopback port, checked with curl and tidy, and in a
# headless chromium driven by chromium-driver and python3-selenium. Each test starts
# and stops its own server, as www-data in a private mount namespace with the set-uid
# programs. In the sanitizer build the programs are the ASan build and a sanitizer
# report in the server log fails the test.
set(_deploy_dir ${CMAKE_CURRENT_LIST_DIR})
set(_deploy_work ${CMAKE_BINARY_DIR}/tests/deploy)

add_test(NAME deploy_data
  COMMAND sh -c "root=$(mktemp -d ${_deploy_work}/data.XXXXXX) && cmake --install '${CMAKE_BINARY_DIR}' --prefix \"$root/root\" >/dev/null && python3 '${_deploy_dir}/data_test.py' \"$root/root\"; rc=$?; rm -rf \"$root\"; exit $rc")
add_test(NAME deploy_http
  COMMAND bash ${_deploy_dir}/http_test.sh ${CMAKE_BINARY_DIR})
add_test(NAME deploy_browser
  COMMAND bash ${_deploy_dir}/browser_test.sh ${CMAKE_BINARY_DIR} ${_deploy_work}/screenshots)
set_tests_properties(deploy_data deploy_http deploy_browser PROPERTIES
  ENVIRONMENT "TMPDIR=${_deploy_work}")
add_test(NAME deploy_http_nginx
  COMMAND bash ${_deploy_dir}/http_test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(deploy_http_nginx PROPERTIES
  ENVIRONMENT "TMPDIR=${_deploy_work};KRV_SERVER=nginx" SKIP_RETURN_CODE 77)
add_test(NAME deploy_browser_nginx
  COMMAND bash ${_deploy_dir}/browser_test.sh ${CMAKE_BINARY_DIR} ${_deploy_work}/screenshots-nginx)
set_tests_properties(deploy_browser_nginx PROPERTIES
  ENVIRONMENT "TMPDIR=${_deploy_work};KRV_SERVER=nginx" SKIP_RETURN_CODE 77)
# Skipped (77) where the demo's private mount namespace is refused.
set_tests_properties(deploy_http deploy_browser PROPERTIES SKIP_RETURN_CODE 77)
file(MAKE_DIRECTORY ${_deploy_work})

# The set-uid install in secure mode: the caller's environment chooses nothing.
add_test(NAME deploy_secure_env
  COMMAND bash ${_deploy_dir}/secure_test.sh $<TARGET_FILE_DIR:zrdkmpgt> ${ZRDK_ROOT} $<$<BOOL:${ZRDK_SANITIZE}>:sanitize>)
set_tests_properties(deploy_secure_env PROPERTIES SKIP_RETURN_CODE 77
  ENVIRONMENT "TMPDIR=${_deploy_work}")

add_test(NAME deploy_install_modes
  COMMAND bash ${_deploy_dir}/install_test.sh ${CMAKE_BINARY_DIR} ${ZRDK_CGI_GROUP} ${ZRDK_ROOT})
set_tests_properties(deploy_install_modes PROPERTIES SKIP_RETURN_CODE 77
  ENVIRONMENT "TMPDIR=${_deploy_work}")

add_test(NAME deploy_production_configs
  COMMAND bash ${_deploy_dir}/production_test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(deploy_production_configs PROPERTIES ENVIRONMENT "TMPDIR=${_deploy_work}")
