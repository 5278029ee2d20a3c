# korvex-server: its rules and store in the unit tests, and the real program over HTTP on
# loopback (who may do what, hostile input, kill -9 while pupils post), each on SQLite and on
# PostgreSQL. The tests on PostgreSQL share a throwaway cluster that the fixture
# `postgresql` starts (initdb into a temporary folder, as `nobody` when run as root) and stops;
# they skip where PostgreSQL is not installed, and fail then with KORVEX_REQUIRE_POSTGRESQL=1.
if(NOT KORVEX_SERVER)
  return()
endif()
target_link_libraries(korvex_tests PRIVATE korvex_server_core)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(KORVEX_POSTGRESQL_STATE "${CMAKE_BINARY_DIR}/postgresql-cluster.json")
add_test(NAME PostgreSQLClusterStart
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tests/server/postgresql_cluster.py" start "${KORVEX_POSTGRESQL_STATE}")
set_tests_properties(PostgreSQLClusterStart PROPERTIES FIXTURES_SETUP postgresql TIMEOUT 120)
add_test(NAME PostgreSQLClusterStop
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tests/server/postgresql_cluster.py" stop "${KORVEX_POSTGRESQL_STATE}")
set_tests_properties(PostgreSQLClusterStop PROPERTIES FIXTURES_CLEANUP postgresql TIMEOUT 120)
gtest_discover_tests(korvex_tests DISCOVERY_TIMEOUT 60 TEST_FILTER "*PostgreSQL*" TEST_LIST korvex_postgresql_tests
  PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED postgresql ENVIRONMENT "KORVEX_TEST_POSTGRESQL_STATE=${KORVEX_POSTGRESQL_STATE}")

# The same program's tests once on each store.
function(korvex_server_test name script timeout)
  add_test(NAME ${name}
    COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tests/server/${script}" "$<TARGET_FILE:korvex-server>")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${timeout})
  add_test(NAME ${name}OnPostgreSQL
    COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tests/server/${script}" "$<TARGET_FILE:korvex-server>")
  set_tests_properties(${name}OnPostgreSQL PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${timeout} FIXTURES_REQUIRED postgresql
    ENVIRONMENT "KORVEX_TEST_STORE=postgresql;KORVEX_TEST_POSTGRESQL_STATE=${KORVEX_POSTGRESQL_STATE}")
endfunction()
korvex_server_test(ServerSecurity server_security_test.py 300)
korvex_server_test(ServerFaults server_fault_test.py 600)
korvex_server_test(ServerTeacherPages server_pages_test.py 300)
add_test(NAME ServerCommands
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tests/server/server_commands_test.py" "$<TARGET_FILE:korvex-server>")
set_tests_properties(ServerCommands PROPERTIES TIMEOUT 300)
add_test(NAME ServerOnAFullDisk
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tests/server/server_full_disk_test.py" "$<TARGET_FILE:korvex-server>")
set_tests_properties(ServerOnAFullDisk PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
# Three processes on one PostgreSQL of the test's own, which it stops for a while.
add_test(NAME ServerProcessesOnPostgreSQL
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tests/server/server_processes_test.py" "$<TARGET_FILE:korvex-server>")
set_tests_properties(ServerProcessesOnPostgreSQL PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900 PROCESSORS 4)
# The data moved from SQLite to PostgreSQL and back; the teacher commands on PostgreSQL.
add_test(NAME ServerTransferOnPostgreSQL
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tests/server/server_transfer_test.py" "$<TARGET_FILE:korvex-server>")
set_tests_properties(ServerTransferOnPostgreSQL PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 FIXTURES_REQUIRED postgresql
  ENVIRONMENT "KORVEX_TEST_POSTGRESQL_STATE=${KORVEX_POSTGRESQL_STATE}")
# Two schools with their administrators: who may do what, and the administrator's pages.
korvex_server_test(ServerSchools server_schools_test.py 600)
