# The browser build: built with Emscripten once (the web_site fixture), then each case of
# tests/web/browser_test.mjs runs on its own in headless Chromium and in headless Firefox ESR.
# Not in the sanitizer build: the page runs the same wasm build there, none of its programs.
if(KORVEX_SANITIZE)
  return()
endif()
set(KORVEX_WEB_TESTS ${CMAKE_SOURCE_DIR}/tests/web/browser_test.mjs)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KORVEX_WEB_TESTS})
add_test(NAME web_site
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/web_test.sh build ${CMAKE_BINARY_DIR}/web $<TARGET_FILE:korvex>)
set_tests_properties(web_site PROPERTIES FIXTURES_SETUP web_site SKIP_RETURN_CODE 77 TIMEOUT 900)
file(STRINGS ${KORVEX_WEB_TESTS} KORVEX_WEB_CASE_LINES REGEX "^testCase\\(\"[a-z0-9_]+\"")
foreach(line ${KORVEX_WEB_CASE_LINES})
  string(REGEX REPLACE "^testCase\\(\"([a-z0-9_]+)\".*" "\\1" case "${line}")
  foreach(browser chromium firefox)
    set(name web_${browser}_${case})
    add_test(NAME ${name}
             COMMAND bash ${CMAKE_SOURCE_DIR}/tests/web_test.sh run ${CMAKE_BINARY_DIR}/web $<TARGET_FILE:korvex>
                     ${browser} ${case})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED web_site SKIP_RETURN_CODE 77 TIMEOUT 300 PROCESSORS 2)
    # The cases that time the sound run one at a time, so that other browsers do not hold up
    # their timers.
    if(case MATCHES "rhythm")
      set_tests_properties(${name} PROPERTIES RESOURCE_LOCK web_audio)
    endif()
  endforeach()
endforeach()
