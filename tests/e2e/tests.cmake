# The end-to-end runs read the built message catalog.
if(TARGET test_e2e)
  add_dependencies(test_e2e zrdk_krvmsg_cat)
endif()

# A user and group database that answers lookups but enumerates nothing, loaded
# into the runs through nss_wrapper's module support.
add_library(zrdk_nss_lookuponly MODULE ${CMAKE_CURRENT_LIST_DIR}/nss_lookuponly.c)
set_target_properties(zrdk_nss_lookuponly PROPERTIES C_STANDARD 11 PREFIX "lib")
if(TARGET test_e2e)
  add_dependencies(test_e2e zrdk_nss_lookuponly)
  target_compile_definitions(test_e2e PRIVATE
    ZRDK_NSS_LOOKUPONLY="$<TARGET_FILE:zrdk_nss_lookuponly>")
endif()
