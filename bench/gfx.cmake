# The graphics benchmark (included by bench/CMakeLists.txt), and the JPEG baseline it shares with the hall plan's.
if(ORB_BENCH)
  find_package(benchmark REQUIRED)
  find_package(JPEG REQUIRED)
  add_library(orb_bench_jpeg_baseline STATIC ${CMAKE_CURRENT_LIST_DIR}/jpeg_baseline.cpp)
  target_link_libraries(orb_bench_jpeg_baseline PUBLIC orb_gfx PRIVATE JPEG::JPEG Threads::Threads)
  add_executable(gfx_bench ${CMAKE_CURRENT_LIST_DIR}/gfx_bench.cpp)
  target_link_libraries(gfx_bench PRIVATE orb_gfx orb_bench_jpeg_baseline benchmark::benchmark)
endif()
