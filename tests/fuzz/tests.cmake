# Fuzz smoke check: builds the libFuzzer targets with clang (a separate build, see
# build.sh) and runs each for a bounded number of inputs. The targets carry their
# own sanitizers, so only the plain build registers it.
if(NOT ZRDK_SANITIZE)
  find_program(ZRDK_CLANGXX clang++)
  if(ZRDK_CLANGXX)
    add_test(NAME fuzz.Smoke
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/smoke.sh ${CMAKE_BINARY_DIR}/fuzz 2000)
    set_tests_properties(fuzz.Smoke PROPERTIES TIMEOUT 900)
  endif()
endif()
