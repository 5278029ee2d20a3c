# korvex-server, the class server: its logic as a library (for the tests and the fuzz target)
# and the program. Debian's cpp-httplib (built with OpenSSL), SQLite, libsodium, nlohmann-json
# and kainjow-mustache; PostgreSQL through libpq.
if(NOT KORVEX_SERVER)
  return()
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(KORVEX_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(KORVEX_SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(KORVEX_PQ REQUIRED IMPORTED_TARGET libpq)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_path(KORVEX_MUSTACHE_INCLUDE kainjow/mustache.hpp REQUIRED)

file(GLOB KORVEX_SERVER_SOURCES CONFIGURE_DEPENDS src/server/*.cpp)
list(FILTER KORVEX_SERVER_SOURCES EXCLUDE REGEX "/src/server/server_main\\.cpp$")
add_library(korvex_server_core STATIC ${KORVEX_SERVER_SOURCES})
target_include_directories(korvex_server_core SYSTEM PUBLIC ${KORVEX_MUSTACHE_INCLUDE})
target_link_libraries(korvex_server_core PUBLIC korvex_teacher korvex_platform PkgConfig::KORVEX_HTTPLIB
  PkgConfig::KORVEX_SODIUM PkgConfig::KORVEX_PQ SQLite::SQLite3 nlohmann_json::nlohmann_json Threads::Threads
  PRIVATE korvex_warnings)

include(GNUInstallDirs)
add_executable(korvex-server src/server/server_main.cpp)
# The korvex site, found from the program's own folder: where a package installs it
# (<datadir>/korvex/site), else where the web_site test builds it beside the program (web/site).
file(RELATIVE_PATH KORVEX_SITE_FROM_BINARY "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/korvex/site")
target_compile_definitions(korvex-server PRIVATE KORVEX_VERSION="${PROJECT_VERSION}"
  KORVEX_SERVER_SITE_DIRS="${KORVEX_SITE_FROM_BINARY}:web/site")
target_link_libraries(korvex-server PRIVATE korvex_server_core korvex_warnings)
install(TARGETS korvex-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The class server's benchmark (not a test; see README.md).
if(KORVEX_BENCH)
  add_executable(korvex_server_bench ${CMAKE_SOURCE_DIR}/bench/server_bench.cpp)
  add_dependencies(korvex_server_bench korvex-server)
  target_compile_definitions(korvex_server_bench PRIVATE KORVEX_SERVER_BINARY="$<TARGET_FILE:korvex-server>")
  target_link_libraries(korvex_server_bench PRIVATE PkgConfig::KORVEX_HTTPLIB nlohmann_json::nlohmann_json Threads::Threads
    korvex_warnings)
endif()
