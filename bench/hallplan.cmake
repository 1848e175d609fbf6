# The plan the hall plan benchmarks draw (bench/hallplan_sample.h), with relayhub's picture and label writers; on
# Windows, where relayhub is not built, with their sources.
if(WIN32)
  add_library(orb_bench_hallplan_sample STATIC ${CMAKE_CURRENT_LIST_DIR}/hallplan_sample.cpp
              ${CMAKE_SOURCE_DIR}/tools/relayhub/hallpicture.cpp ${CMAKE_SOURCE_DIR}/tools/relayhub/hallplanpayload.cpp)
  target_link_libraries(orb_bench_hallplan_sample PUBLIC orb_monitor)
elseif(ORB_BENCH AND TARGET relayhub_core)
  add_library(orb_bench_hallplan_sample STATIC ${CMAKE_CURRENT_LIST_DIR}/hallplan_sample.cpp)
  target_link_libraries(orb_bench_hallplan_sample PUBLIC orb_monitor relayhub_core)
endif()

# The hall plan picture's benchmark: DrawHallPlan from payload to both files against a bare libjpeg encode.
if(ORB_BENCH AND TARGET relayhub_core)
  find_package(benchmark REQUIRED)
  add_executable(hallplan_bench ${CMAKE_CURRENT_LIST_DIR}/hallplan_bench.cpp)
  target_link_libraries(hallplan_bench PRIVATE orb_bench_hallplan_sample orb_bench_jpeg_baseline benchmark::benchmark)
endif()
