# The end-to-end runs read the built message catalog.
if(TARGET test_e2e)
  add_dependencies(test_e2e zrdk_krvmsg_cat)
endif()
