# The benchmark of the headless runner (not a test; see README.md).
if(NOT KORVEX_BENCH)
  return()
endif()
add_executable(korvex_headless_bench ${CMAKE_SOURCE_DIR}/bench/headless_bench.cpp)
target_link_libraries(korvex_headless_bench PRIVATE korvex_warnings)
add_dependencies(korvex_headless_bench korvex)
target_compile_definitions(korvex_headless_bench PRIVATE KORVEX_BINARY="$<TARGET_FILE:korvex>")
