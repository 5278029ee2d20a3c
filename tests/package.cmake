# The Debian package: built by CPack from this build tree, installed with dpkg into a scratch
# root, its program run from there, and checked by lintian. Not in the sanitizer build, whose
# programs need the sanitizers' runtime and are not what a package ships.
if(NOT KORVEX_SANITIZE)
  add_test(NAME DebianPackageInstallsAndRuns
    COMMAND sh "${CMAKE_SOURCE_DIR}/tests/package_test.sh" "${CMAKE_BINARY_DIR}" "$<TARGET_FILE:korvex>"
            "${KORVEX_PACKAGE_SITE_DIR}")
  # The package holds the korvex page that the web_site test builds.
  set_tests_properties(DebianPackageInstallsAndRuns PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240
                       FIXTURES_REQUIRED web_site)
endif()
