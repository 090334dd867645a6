# The class library's test catalog, built with gencat at build time.
find_program(ZRDK_GENCAT gencat REQUIRED)
set(_zrdk_classlib_cat ${CMAKE_CURRENT_BINARY_DIR}/classlib/pxacl_test.cat)
add_custom_command(
  OUTPUT ${_zrdk_classlib_cat}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/classlib
  COMMAND ${CMAKE_COMMAND} -E remove -f ${_zrdk_classlib_cat}
  COMMAND ${ZRDK_GENCAT} ${_zrdk_classlib_cat} ${CMAKE_CURRENT_LIST_DIR}/pxacl_test.msg
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/pxacl_test.msg
  COMMENT "gencat: class library test catalog")
add_custom_target(zrdk_classlib_test_catalog DEPENDS ${_zrdk_classlib_cat})
if(TARGET test_classlib)
  add_dependencies(test_classlib zrdk_classlib_test_catalog)
  target_compile_definitions(test_classlib PRIVATE
    ZRDK_CLASSLIB_TEST_CATALOG="${_zrdk_classlib_cat}")
endif()
