# korvex-server: its rules and store in the unit tests, and the real program over HTTP on
# loopback (who may do what, hostile input, kill -9 while pupils post).
target_link_libraries(korvex_tests PRIVATE korvex_server_core)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME ServerSecurity
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tests/server/server_security_test.py" "$<TARGET_FILE:korvex-server>")
set_tests_properties(ServerSecurity PROPERTIES TIMEOUT 300)
add_test(NAME ServerFaults
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tests/server/server_fault_test.py" "$<TARGET_FILE:korvex-server>")
set_tests_properties(ServerFaults PROPERTIES TIMEOUT 600)
add_test(NAME ServerTeacherPages
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tests/server/server_pages_test.py" "$<TARGET_FILE:korvex-server>")
set_tests_properties(ServerTeacherPages PROPERTIES TIMEOUT 300)
add_test(NAME ServerCommands
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tests/server/server_commands_test.py" "$<TARGET_FILE:korvex-server>")
set_tests_properties(ServerCommands PROPERTIES TIMEOUT 300)
add_test(NAME ServerOnAFullDisk
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tests/server/server_full_disk_test.py" "$<TARGET_FILE:korvex-server>")
set_tests_properties(ServerOnAFullDisk PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
