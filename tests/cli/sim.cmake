# ltkctl sim: run as a program on simulation files in temp folders.
ltk_add_gtest(sim_command_tests LABEL cli
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sim_command_test.cpp ${CMAKE_CURRENT_LIST_DIR}/LtkctlRunner.cpp
    LIBS ltk_ddcsimfile)
add_dependencies(sim_command_tests ltkctl)
