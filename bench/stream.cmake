# The object stream benchmark (included by bench/CMakeLists.txt): the writer and reader of THallPlanItems against a
# hand-written codec of the same bytes and against protobuf; built only where protobuf and its compiler are found.
if(ORB_BENCH)
  find_package(benchmark REQUIRED)
  find_package(Protobuf QUIET)
  if(Protobuf_FOUND AND Protobuf_PROTOC_EXECUTABLE)
    protobuf_generate_cpp(ORB_HALLPLAN_PB_SRCS ORB_HALLPLAN_PB_HDRS ${CMAKE_CURRENT_LIST_DIR}/hallplan.proto)
    add_executable(stream_bench ${CMAKE_CURRENT_LIST_DIR}/stream_bench.cpp ${ORB_HALLPLAN_PB_SRCS})
    target_include_directories(stream_bench PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
    # The generated code is not ours to hold to our warning rules.
    set_source_files_properties(${ORB_HALLPLAN_PB_SRCS} PROPERTIES COMPILE_OPTIONS "-w")
    target_link_libraries(stream_bench PRIVATE orb_hallplan protobuf::libprotobuf benchmark::benchmark)
  else()
    message(STATUS "protobuf not found: the object stream benchmark is not built (scripts/setup installs it)")
  endif()
endif()
