# The monitor's benchmark: GetReport round trip against a raw TCP round trip of the same sizes, and the hand-overs
# inside a report.
if(ORB_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(monitor_bench ${CMAKE_CURRENT_LIST_DIR}/monitor_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/handover_bench.cpp)
  target_link_libraries(monitor_bench PRIVATE norvane norvane_heap_module travix32 orb_sys benchmark::benchmark_main
                                              Threads::Threads ${CMAKE_DL_LIBS})
  target_compile_definitions(monitor_bench PRIVATE ORBELIN_PATH="$<TARGET_FILE:orbelin>")
  add_dependencies(monitor_bench orbelin)
endif()
