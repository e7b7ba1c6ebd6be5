# ltkctl list | edid | sensor, run as the user runs them: the program from the
# program's folder, on the simulated display.
ltk_add_gtest(cli_display_tests LABEL cli
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/display_command_test.cpp ${CMAKE_CURRENT_LIST_DIR}/LtkctlRunner.cpp)
add_dependencies(cli_display_tests ltkctl DDCHelper)
