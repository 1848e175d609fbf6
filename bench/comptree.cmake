# The component tree benchmark; included from bench/CMakeLists.txt.
if(ORB_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(comptree_bench ${CMAKE_CURRENT_LIST_DIR}/comptree_bench.cpp)
  # Its own main prints the growth exponents and the ratios after the runs.
  target_link_libraries(comptree_bench PRIVATE orb_standart orb_comptree_testing benchmark::benchmark)
endif()
