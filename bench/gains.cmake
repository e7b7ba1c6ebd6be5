# The cost of one full gain computation (three rows), as the diagnostics
# page's Get and every automatic or manual change of colour pay it.
add_executable(bench_gains ${CMAKE_CURRENT_LIST_DIR}/gains_matrix.cpp)
target_link_libraries(bench_gains PRIVATE ltk_colourengine benchmark::benchmark ltk::warnings)
set_target_properties(bench_gains PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
    AUTOMOC OFF)
