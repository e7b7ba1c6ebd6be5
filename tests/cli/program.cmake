# ltkctl's commands for the running program, run without one: the display
# reached directly, the conventions of every command. With the program
# running they are whole-program tests (tests/e2e).
ltk_add_gtest(cli_program_tests LABEL cli
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/program_command_test.cpp ${CMAKE_CURRENT_LIST_DIR}/LtkctlRunner.cpp)
add_dependencies(cli_program_tests ltkctl DDCHelper)
target_link_libraries(cli_program_tests PRIVATE ltk::version)
