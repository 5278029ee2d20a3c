# The listening check: one rhythm in each of the speaker's voices, kept in the build folder
# (listening/rhythm-square.wav, listening/rhythm-soft.wav) and judged against the tone log.
add_test(NAME VoicesListeningCheck
  COMMAND python3 "${CMAKE_SOURCE_DIR}/tests/voices_listening.py" "$<TARGET_FILE:korvex>" "${CMAKE_BINARY_DIR}/listening")
