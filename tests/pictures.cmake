# The picture tests read the generated image files and use the image tool's conversions.
target_link_libraries(korvex_tests PRIVATE korvex_pictures)
add_dependencies(korvex_tests korvex-picture-files)

# cmake --install into a scratch prefix: the installed program, run from elsewhere, shows the
# same title screen as the program of the build tree, and the desktop entry and icon are there.
add_test(NAME InstalledProgramFindsItsPictures
  COMMAND sh "${CMAKE_SOURCE_DIR}/tests/install_test.sh" "${CMAKE_BINARY_DIR}" "$<TARGET_FILE:korvex>")

# The picture generator never writes through a fixed temporary name.
add_test(NAME PicturesToolWritesThroughTemporariesOfItsOwn
  COMMAND sh "${CMAKE_SOURCE_DIR}/tests/pictures_tool_test.sh" "$<TARGET_FILE:korvex-pictures>")
