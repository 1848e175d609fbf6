# The component library's benchmark (included by bench/CMakeLists.txt).
if(ORB_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(components_bench ${CMAKE_CURRENT_LIST_DIR}/components_bench.cpp)
  target_link_libraries(components_bench PRIVATE orb_components benchmark::benchmark)
endif()
