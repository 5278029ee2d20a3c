# The desktop front end: an SDL2 window with sound. Only src/desktop uses SDL; it is built as a
# library of its own so that the benchmark and the tests use the same code as the program.
# The SDL2 scripts/build-sdl.sh builds from Debian's source (static, loading the window system's
# and the sound's libraries only when used) when it is there, else the system's.
# Not in the sanitizer build: SDL built so unloads the libraries it loaded when it quits, and the
# leak checker then finds what those libraries keep for good as lost, without a name to it.
if(KORVEX_SANITIZE)
  set(korvex_bundled_sdl_default OFF)
else()
  set(korvex_bundled_sdl_default ON)
endif()
option(KORVEX_BUNDLED_SDL "link the SDL2 that scripts/build-sdl.sh built in .deps/sdl2" ${korvex_bundled_sdl_default})
set(KORVEX_BUNDLED_SDL_DIR ${CMAKE_SOURCE_DIR}/.deps/sdl2/lib/cmake/SDL2)
if(KORVEX_BUNDLED_SDL AND EXISTS ${KORVEX_BUNDLED_SDL_DIR}/SDL2Config.cmake)
  set(SDL2_DIR ${KORVEX_BUNDLED_SDL_DIR} CACHE PATH "where SDL2's CMake files are" FORCE)
  find_package(SDL2 CONFIG REQUIRED PATHS ${KORVEX_BUNDLED_SDL_DIR} NO_DEFAULT_PATH)
  if(NOT TARGET SDL2::SDL2)
    add_library(SDL2::SDL2 ALIAS SDL2::SDL2-static)
  endif()
  set(KORVEX_SDL_BUILT_IN ${CMAKE_SOURCE_DIR}/.deps/sdl2)
  message(STATUS "SDL2: the static one in .deps/sdl2 (${SDL2_VERSION})")
else()
  find_package(SDL2 CONFIG QUIET)
  message(STATUS "SDL2: the system's (scripts/build-sdl.sh builds the one korvex ships)")
endif()
if(NOT TARGET SDL2::SDL2)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  add_library(SDL2::SDL2 ALIAS PkgConfig::SDL2)
endif()

file(GLOB KORVEX_DESKTOP_LIBRARY_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/desktop/*.cpp)
add_library(korvex_desktop STATIC ${KORVEX_DESKTOP_LIBRARY_SOURCES})
target_compile_options(korvex_desktop PRIVATE -Wall -Wextra)
target_link_libraries(korvex_desktop PUBLIC korvex_headless korvex_frontend PRIVATE SDL2::SDL2)

# The program takes its desktop sources from the library rather than compiling them again.
get_target_property(korvex_program_sources korvex SOURCES)
list(FILTER korvex_program_sources EXCLUDE REGEX "/src/desktop/")
set_property(TARGET korvex PROPERTY SOURCES ${korvex_program_sources})
target_link_libraries(korvex PRIVATE korvex_desktop)

# The benchmark of the desktop front end (not a test; see README.md).
find_package(X11 REQUIRED)
add_executable(korvex_bench ${CMAKE_SOURCE_DIR}/bench/desktop_bench.cpp ${CMAKE_SOURCE_DIR}/bench/program_runs.cpp)
target_compile_options(korvex_bench PRIVATE -Wall -Wextra)
target_link_libraries(korvex_bench PRIVATE korvex_desktop X11::X11)
add_dependencies(korvex_bench korvex)
target_compile_definitions(korvex_bench PRIVATE KORVEX_BINARY="$<TARGET_FILE:korvex>")
