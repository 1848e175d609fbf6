# The hall plan picture's benchmark: DrawHallPlan from payload to both files against a bare libjpeg encode.
if(ORB_BENCH AND TARGET relayhub_core)
  find_package(benchmark REQUIRED)
  add_executable(hallplan_bench ${CMAKE_CURRENT_LIST_DIR}/hallplan_bench.cpp)
  target_link_libraries(hallplan_bench PRIVATE orb_monitor relayhub_core orb_bench_jpeg_baseline benchmark::benchmark)
endif()
