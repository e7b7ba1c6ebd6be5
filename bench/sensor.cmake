# One complete ambient sensor reading on the simulated display with the real
# clock, against the protocol minimum of four transfers of 120 ms.
add_executable(bench_sensor ${CMAKE_CURRENT_LIST_DIR}/sensor_reading.cpp)
target_link_libraries(bench_sensor PRIVATE ltk_monitorlink benchmark::benchmark ltk::warnings)
set_target_properties(bench_sensor PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
    AUTOMOC OFF)
