# Deployment tests: the installed tree (cmake --install into a temporary root) behind
# a real lighttpd on a free loopback port, checked with curl and tidy, and in a
# headless chromium driven by playwright-core. Each test starts and stops its own
# server. In the sanitizer build the CGI is the ASan build (libasan preloaded before
# nss_wrapper) and a sanitizer report in the server log fails the test.
set(_deploy_dir ${CMAKE_CURRENT_LIST_DIR})
set(_deploy_work ${CMAKE_BINARY_DIR}/tests/deploy)

add_test(NAME deploy_data
  COMMAND sh -c "root=$(mktemp -d ${_deploy_work}/data.XXXXXX) && cmake --install '${CMAKE_BINARY_DIR}' --prefix \"$root/root\" >/dev/null && python3 '${_deploy_dir}/data_test.py' \"$root/root\"; rc=$?; rm -rf \"$root\"; exit $rc")
add_test(NAME deploy_http
  COMMAND bash ${_deploy_dir}/http_test.sh ${CMAKE_BINARY_DIR})
add_test(NAME deploy_browser_npm
  COMMAND bash ${_deploy_dir}/npm_setup.sh ${_deploy_work}/node)
add_test(NAME deploy_browser
  COMMAND bash ${_deploy_dir}/browser_test.sh ${CMAKE_BINARY_DIR} ${_deploy_work}/node
          ${_deploy_work}/screenshots)
set_tests_properties(deploy_data deploy_http deploy_browser PROPERTIES
  ENVIRONMENT "TMPDIR=${_deploy_work}")
set_tests_properties(deploy_browser_npm PROPERTIES FIXTURES_SETUP zrdk_browser_npm)
set_tests_properties(deploy_browser PROPERTIES FIXTURES_REQUIRED zrdk_browser_npm)
file(MAKE_DIRECTORY ${_deploy_work})
