# The desktop front end: its window-free parts are tested in korvex_tests, the window itself
# by a smoke test that runs the program under Xvfb.
target_link_libraries(korvex_tests PRIVATE korvex_desktop)

find_package(X11 REQUIRED)
add_executable(desktop_smoke_close ${CMAKE_SOURCE_DIR}/tests/desktop_smoke.cc)
target_link_libraries(desktop_smoke_close PRIVATE X11::X11)
add_test(NAME desktop_smoke
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/desktop_smoke.sh $<TARGET_FILE:korvex>
                 $<TARGET_FILE:desktop_smoke_close>)
set_tests_properties(desktop_smoke PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240)
