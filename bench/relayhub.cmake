# The demo central server's cost per report against the library's, with relayhub as a child process.
if(ORB_BENCH AND TARGET relayhub)
  find_package(benchmark REQUIRED)
  add_executable(relayhub_bench ${CMAKE_CURRENT_LIST_DIR}/relayhub_bench.cpp)
  target_link_libraries(relayhub_bench PRIVATE orb_rtl benchmark::benchmark_main Threads::Threads ${CMAKE_DL_LIBS})
  target_compile_definitions(relayhub_bench PRIVATE ORBELIN_PATH="$<TARGET_FILE:orbelin>"
                                                    RELAYHUB_PATH="$<TARGET_FILE:relayhub>")
  add_dependencies(relayhub_bench orbelin relayhub)
endif()
