# The decimal number benchmark; included from bench/CMakeLists.txt.
if(ORB_BENCH)
  find_package(benchmark REQUIRED)
  # GCC's decimal floating point (std::decimal::decimal64 over the _Decimal64 machine mode) is the second baseline;
  # compilers without it (clang) run the integer baseline only.
  include(CheckCXXSourceCompiles)
  check_cxx_source_compiles("
    #include <decimal/decimal>
    int main() { std::decimal::decimal64 a(1); a *= a; return static_cast<int>(std::decimal::decimal64_to_long_long(a)); }"
    ORB_HAVE_DECIMAL64)
  add_executable(numeric_bench ${CMAKE_CURRENT_LIST_DIR}/numeric_bench.cpp)
  target_link_libraries(numeric_bench PRIVATE orb_numeric benchmark::benchmark benchmark::benchmark_main)
  if(ORB_HAVE_DECIMAL64)
    target_compile_definitions(numeric_bench PRIVATE ORB_HAVE_DECIMAL64=1)
  endif()
endif()
