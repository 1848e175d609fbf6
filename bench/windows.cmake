# The Windows DLL's benchmark (the windows flavour; Google Benchmark has no MinGW build in Debian, so it times by
# itself): GetReport against a raw Winsock round trip, DrawHallPlan against the bare WIC encode. Run it under Wine:
#   scripts/wine-session start build/windows; (cd build/windows/bin && WINEPREFIX=$PWD/../wine-prefix wine windows_bench.exe)
if(WIN32)
  add_executable(windows_bench ${CMAKE_CURRENT_LIST_DIR}/windows_bench.cpp)
  target_link_libraries(windows_bench PRIVATE orb_bench_hallplan_sample norvane ws2_32)
  add_dependencies(windows_bench orbelin)
endif()
