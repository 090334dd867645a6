# The maintenance scripts run on trees made by their tests.
add_test(NAME clean_newfiles COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/clean_newfiles_test.sh)
# Libraries include and link only downward.
add_test(NAME check_layers COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_layers_test.sh)
