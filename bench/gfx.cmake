# The graphics benchmark (included by bench/CMakeLists.txt).
if(ORB_BENCH)
  find_package(benchmark REQUIRED)
  find_package(JPEG REQUIRED)
  add_executable(gfx_bench ${CMAKE_CURRENT_LIST_DIR}/gfx_bench.cpp)
  target_link_libraries(gfx_bench PRIVATE orb_gfx JPEG::JPEG benchmark::benchmark)
endif()
