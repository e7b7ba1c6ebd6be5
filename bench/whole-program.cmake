# Helpers of bench/whole-program (the script runs the tray program itself).
add_executable(whole_program_wait_cost ${CMAKE_CURRENT_LIST_DIR}/whole_program_wait_cost.cpp)
target_link_libraries(whole_program_wait_cost PRIVATE ltk_monitorlink Qt6::Widgets ltk::warnings)
set_target_properties(whole_program_wait_cost PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
    AUTOMOC OFF)
