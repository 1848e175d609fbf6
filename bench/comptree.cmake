# The component tree benchmark; included from bench/CMakeLists.txt.
if(ORB_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(comptree_bench ${CMAKE_CURRENT_LIST_DIR}/comptree_bench.cpp)
  target_link_libraries(comptree_bench PRIVATE orb_standart orb_comptree_testing benchmark::benchmark
                                               benchmark::benchmark_main)
endif()
