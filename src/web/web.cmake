# The browser build (Emscripten): the program's logic, the shared front-end modules and the web
# front end, linked with ASYNCIFY so that the device's waits yield to the browser. The output
# is one folder, site/, that any static web server can serve: index.html, the page's scripts,
# korvex.js and korvex.wasm, and the pictures (drawn by a native build's korvex-pictures,
# whose data folder KORVEX_PICTURES_DIR names).
set(KORVEX_PICTURES_DIR "" CACHE PATH "The folder of the picture files KORVEX1.KVX onwards")
set(KORVEX_SITE_DIR "${CMAKE_BINARY_DIR}/site" CACHE PATH "Where the site is built")

# The web front end's calls to the browser; the program is the browser's entry (src/app) with
# the page's questions, whose exports the linker keeps only when they are the program's own objects.
target_sources(korvex_web PRIVATE src/web/browser.cpp)
add_executable(korvex_page src/app/web_main.cpp src/web/page_exports.cpp)
target_link_libraries(korvex_page PRIVATE korvex_web korvex_warnings)
set_target_properties(korvex_page PROPERTIES OUTPUT_NAME korvex SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${KORVEX_SITE_DIR}")
target_link_options(korvex_page PRIVATE
  -fexceptions -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sTOTAL_STACK=1048576
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sENVIRONMENT=web
  -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=0 -sINCOMING_MODULE_JS_API=[preRun,print,printErr]
  # The page asks the program for its names (page_exports.cpp), passing UTF-8 in the heap.
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_free]
  -sEXPORTED_RUNTIME_METHODS=[UTF8ToString,stringToUTF8,lengthBytesUTF8]
  -Oz)

# The page's own files, copied again whenever they change.
set(KORVEX_SITE_FILES index.html korvex-page.js audio-worklet.js favicon.ico)
set(KORVEX_SITE_OUTPUTS "")
foreach(file ${KORVEX_SITE_FILES})
  add_custom_command(OUTPUT "${KORVEX_SITE_DIR}/${file}"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/src/web/site/${file}" "${KORVEX_SITE_DIR}/${file}"
    DEPENDS "${CMAKE_SOURCE_DIR}/src/web/site/${file}")
  list(APPEND KORVEX_SITE_OUTPUTS "${KORVEX_SITE_DIR}/${file}")
endforeach()
if(KORVEX_PICTURES_DIR)
  # The program's picture files (KORVEX_PICTURE_FILES, as the program counts them).
  foreach(n RANGE 1 ${KORVEX_PICTURE_FILES})
    set(picture "KORVEX${n}.KVX")
    add_custom_command(OUTPUT "${KORVEX_SITE_DIR}/pictures/${picture}"
      COMMAND ${CMAKE_COMMAND} -E copy "${KORVEX_PICTURES_DIR}/${picture}" "${KORVEX_SITE_DIR}/pictures/${picture}"
      DEPENDS "${KORVEX_PICTURES_DIR}/${picture}")
    list(APPEND KORVEX_SITE_OUTPUTS "${KORVEX_SITE_DIR}/pictures/${picture}")
  endforeach()
endif()
add_custom_target(korvex_site ALL DEPENDS ${KORVEX_SITE_OUTPUTS})
add_dependencies(korvex_site korvex_page)
