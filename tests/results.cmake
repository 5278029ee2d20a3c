# The results files of teachers' tests, with the real program: fifty machines writing one
# file at once, a full disk, writers killed part-way, and hostile names in a spreadsheet.
add_test(NAME ResultsFromFiftyMachinesAtOnce
  COMMAND sh "${CMAKE_SOURCE_DIR}/tests/results_concurrency.sh" "$<TARGET_FILE:korvex>")
add_test(NAME ResultsOnAFullDisk
  COMMAND sh "${CMAKE_SOURCE_DIR}/tests/results_full_disk.sh" "$<TARGET_FILE:korvex>")
set_tests_properties(ResultsOnAFullDisk PROPERTIES SKIP_RETURN_CODE 77)
set_tests_properties(ResultsFromFiftyMachinesAtOnce PROPERTIES TIMEOUT 240)
add_test(NAME ResultsInASpreadsheet
  COMMAND python3 "${CMAKE_SOURCE_DIR}/tests/results_spreadsheet.py" "$<TARGET_FILE:korvex>")
set_tests_properties(ResultsInASpreadsheet PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240)
add_test(NAME ResultsFromWritersKilledPartWay
  COMMAND python3 "${CMAKE_SOURCE_DIR}/tests/results_torn.py" "$<TARGET_FILE:korvex>")
set_tests_properties(ResultsFromWritersKilledPartWay PROPERTIES TIMEOUT 240)
