# The window platform's benchmarks (included by bench/CMakeLists.txt): ui_bench with forms of the touch-screen
# components read from a component stream (Google Benchmark), and ui_repaint_bench, its repaint costs timed by
# themselves on both systems (bench/ui_wine_bench.py runs the Linux and the Windows program in one run).
if(ORB_BENCH OR WIN32)
  add_library(orb_bench_ui_scene STATIC ${CMAKE_CURRENT_LIST_DIR}/ui_scene.cpp)
  target_link_libraries(orb_bench_ui_scene PUBLIC orb_ui)
  add_executable(ui_repaint_bench ${CMAKE_CURRENT_LIST_DIR}/ui_repaint_bench.cpp)
  target_link_libraries(ui_repaint_bench PRIVATE orb_bench_ui_scene orb_ui_screen)
endif()
if(ORB_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(ui_bench ${CMAKE_CURRENT_LIST_DIR}/ui_bench.cpp)
  target_link_libraries(ui_bench PRIVATE orb_bench_ui_scene orb_components orb_standart benchmark::benchmark)
endif()
