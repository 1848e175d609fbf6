# The window platform's benchmark, with forms of the touch-screen components read from a component stream
# (included by bench/CMakeLists.txt).
if(ORB_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(ui_bench ${CMAKE_CURRENT_LIST_DIR}/ui_bench.cpp)
  target_link_libraries(ui_bench PRIVATE orb_components orb_standart benchmark::benchmark)
endif()
