# The benchmark of the desktop's sound (not a test; see README.md). It needs no display.
if(NOT KORVEX_BENCH)
  return()
endif()
add_executable(korvex_audio_bench ${CMAKE_SOURCE_DIR}/bench/audio_bench.cpp)
target_link_libraries(korvex_audio_bench PRIVATE korvex_desktop korvex_headless korvex_warnings)
