# The browser build: built with Emscripten and run in headless Chromium (tests/web/).
add_test(NAME web_browser
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/web_test.sh ${CMAKE_BINARY_DIR}/web $<TARGET_FILE:korvex>)
set_tests_properties(web_browser PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 RUN_SERIAL TRUE)
