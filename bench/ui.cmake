# The window platform's benchmark (included by bench/CMakeLists.txt).
if(ORB_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(ui_bench ${CMAKE_CURRENT_LIST_DIR}/ui_bench.cpp)
  target_link_libraries(ui_bench PRIVATE orb_ui benchmark::benchmark)
endif()
