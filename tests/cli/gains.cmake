# ltkctl gains, run as the user runs it: the program from the program's folder.
ltk_add_gtest(cli_gains_tests LABEL cli
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/gains_command_test.cpp ${CMAKE_CURRENT_LIST_DIR}/LtkctlRunner.cpp)
add_dependencies(cli_gains_tests ltkctl)
