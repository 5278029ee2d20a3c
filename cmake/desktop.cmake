# The desktop front end: an SDL2 window with sound. Only src/desktop uses SDL; it is built as a
# library of its own so that the benchmark and the tests use the same code as the program.
# SDL2 is Debian's (libsdl2-dev), linked as Debian ships it, so that its security updates reach
# korvex and the package's dependencies are found by dpkg-shlibdeps.
find_package(SDL2 CONFIG QUIET)
if(NOT TARGET SDL2::SDL2)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  add_library(SDL2::SDL2 ALIAS PkgConfig::SDL2)
endif()

korvex_layer(korvex_desktop desktop korvex_frontend korvex_platform Threads::Threads)
target_link_libraries(korvex_desktop PRIVATE SDL2::SDL2 ${CMAKE_DL_LIBS})

if(KORVEX_BENCH)
  # The benchmark of the desktop front end (not a test; see README.md).
  find_package(X11 REQUIRED)
  add_executable(korvex_bench ${CMAKE_SOURCE_DIR}/bench/desktop_bench.cpp ${CMAKE_SOURCE_DIR}/bench/program_runs.cpp)
  target_link_libraries(korvex_bench PRIVATE korvex_app korvex_desktop X11::X11 korvex_warnings)
  add_dependencies(korvex_bench korvex)
  target_compile_definitions(korvex_bench PRIVATE KORVEX_BINARY="$<TARGET_FILE:korvex>")
  # Two builds of the program compared at start, in turn (bench/run.sh --compare).
  add_executable(korvex_start_compare ${CMAKE_SOURCE_DIR}/bench/start_compare.cpp ${CMAKE_SOURCE_DIR}/bench/program_runs.cpp)
  target_link_libraries(korvex_start_compare PRIVATE korvex_app X11::X11 korvex_warnings)
  # The start of a program that only opens korvex's window on SDL2 and shows a picture in it:
  # the floor under korvex's own start (bench/run.sh --compare build/korvex_sdl_floor build/korvex).
  add_executable(korvex_sdl_floor ${CMAKE_SOURCE_DIR}/bench/sdl_floor.cpp)
  target_link_libraries(korvex_sdl_floor PRIVATE SDL2::SDL2 korvex_warnings)
endif()
