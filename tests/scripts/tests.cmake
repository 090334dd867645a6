# The maintenance scripts run on trees made by their tests.
add_test(NAME clean_newfiles COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/clean_newfiles_test.sh)
