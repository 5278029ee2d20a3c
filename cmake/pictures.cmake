# The pictures: the generator draws the image files into the build tree's data folder at
# build time; korvex-image converts between PNG and image files; the install rules.
include(GNUInstallDirs)
find_package(PNG REQUIRED)

# The drawings of the pictures and the image-file and PNG conversions the tools share.
file(GLOB KORVEX_PICTURE_SOURCES CONFIGURE_DEPENDS pictures/*.cpp)
add_library(korvex_pictures STATIC ${KORVEX_PICTURE_SOURCES}
  tools/image_file.cpp tools/png_convert.cpp tools/image_tool.cpp)
target_include_directories(korvex_pictures PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(korvex_pictures PUBLIC korvex_headless PNG::PNG PRIVATE korvex_warnings)

add_executable(korvex-pictures tools/korvex_pictures.cpp)
target_link_libraries(korvex-pictures PRIVATE korvex_pictures korvex_warnings)

add_executable(korvex-image tools/korvex_image.cpp)
target_link_libraries(korvex-image PRIVATE korvex_pictures korvex_warnings)

# The image files (KORVEX_PICTURE_FILES of them), in the data folder beside the program, where
# it finds them; and the icon, drawn from the mascot, in four sizes.
set(KORVEX_DATA_DIR "${CMAKE_BINARY_DIR}/data")
set(KORVEX_ICON_DIR "${CMAKE_BINARY_DIR}/icons")
set(KORVEX_ICON_SIZES 48 64 128 256)
set(KORVEX_IMAGE_FILES "")
foreach(n RANGE 1 ${KORVEX_PICTURE_FILES})
  list(APPEND KORVEX_IMAGE_FILES "${KORVEX_DATA_DIR}/KORVEX${n}.KVX")
endforeach()
set(KORVEX_ICON_FILES "")
foreach(size ${KORVEX_ICON_SIZES})
  list(APPEND KORVEX_ICON_FILES "${KORVEX_ICON_DIR}/korvex-${size}.png")
endforeach()
add_custom_command(OUTPUT ${KORVEX_IMAGE_FILES} ${KORVEX_ICON_FILES}
  COMMAND korvex-pictures "${KORVEX_DATA_DIR}" --icons "${KORVEX_ICON_DIR}"
  DEPENDS korvex-pictures
  COMMENT "Drawing the ${KORVEX_PICTURE_FILES} pictures into ${KORVEX_DATA_DIR}")
add_custom_target(korvex-picture-files ALL DEPENDS ${KORVEX_IMAGE_FILES} ${KORVEX_ICON_FILES})
add_dependencies(korvex korvex-picture-files)

# cmake --install: the program, korvex-image, the pictures, a desktop entry and the icon.
install(TARGETS korvex korvex-image RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KORVEX_IMAGE_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/korvex)
install(FILES cmake/korvex.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size ${KORVEX_ICON_SIZES})
  install(FILES "${KORVEX_ICON_DIR}/korvex-${size}.png"
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME korvex.png)
endforeach()
