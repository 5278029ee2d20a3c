# The desktop front end: its window-free parts are tested in korvex_tests, the window itself
# by a smoke test that runs the program under Xvfb.
target_link_libraries(korvex_tests PRIVATE korvex_desktop)

find_package(X11 REQUIRED)
add_executable(desktop_smoke_close ${CMAKE_SOURCE_DIR}/tests/desktop_smoke.cc)
target_link_libraries(desktop_smoke_close PRIVATE X11::X11)
# Preloaded by the smoke test to see what threads run when the libraries under SDL fork; built
# without the sanitizers, whose runtime must come first among the libraries of a process.
add_library(fork_watch MODULE ${CMAKE_SOURCE_DIR}/tests/fork_watch.cc)
target_compile_options(fork_watch PRIVATE -fno-sanitize=all)
target_link_options(fork_watch PRIVATE -fno-sanitize=all)
target_link_libraries(fork_watch PRIVATE ${CMAKE_DL_LIBS} korvex_warnings)
add_test(NAME desktop_smoke
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/desktop_smoke.sh $<TARGET_FILE:korvex>
                 $<TARGET_FILE:desktop_smoke_close> $<TARGET_FILE:fork_watch>)
set_tests_properties(desktop_smoke PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240)
