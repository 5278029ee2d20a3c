# The Debian package (cpack -G DEB, or scripts/package.sh): what cmake --install installs,
# plus the manual pages, the AppStream metadata and the package's documentation.
include(GNUInstallDirs)

set(KORVEX_PACKAGING_DIR "${CMAKE_SOURCE_DIR}/packaging")
set(KORVEX_PACKAGE_FILES_DIR "${CMAKE_BINARY_DIR}/package-files")
# The package's maintainer is whoever builds it, as Debian's own tools find them: DEBFULLNAME and
# DEBEMAIL, else the name and address git knows for this checkout.
set(korvex_maintainer_name "$ENV{DEBFULLNAME}")
set(korvex_maintainer_address "$ENV{DEBEMAIL}")
find_package(Git QUIET)
if(GIT_FOUND AND korvex_maintainer_address STREQUAL "")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${CMAKE_SOURCE_DIR}" config user.email
    OUTPUT_VARIABLE korvex_maintainer_address OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(GIT_FOUND AND korvex_maintainer_name STREQUAL "")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${CMAKE_SOURCE_DIR}" config user.name
    OUTPUT_VARIABLE korvex_maintainer_name OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(korvex_maintainer_name STREQUAL "")
  set(korvex_maintainer_name "korvex maintainers")
endif()
set(korvex_maintainer "")
if(NOT korvex_maintainer_address STREQUAL "")
  set(korvex_maintainer "${korvex_maintainer_name} <${korvex_maintainer_address}>")
endif()
set(KORVEX_MAINTAINER "${korvex_maintainer}"
  CACHE STRING "The package's maintainer, as Debian writes it: Name <address>")
if(KORVEX_MAINTAINER STREQUAL "")
  message(STATUS "No maintainer for the Debian package: set DEBEMAIL (and DEBFULLNAME) or -DKORVEX_MAINTAINER")
endif()
# Software centres fetch the screenshots from the web: the images of docs/ published under this
# address, one folder a version, so that the pictures of a release never change under it.
set(KORVEX_SCREENSHOT_BASE_URL "https://korvex.org/screenshots/${PROJECT_VERSION}"
  CACHE STRING "Where the images of docs/ are published, for the AppStream metadata")

# The manual pages and the changelog are installed compressed, as Debian wants them; gzip -n
# keeps the file's name and time out, so that the package is the same at every build.
find_program(KORVEX_GZIP gzip REQUIRED)
set(KORVEX_GZIPPED_FILES "")
function(korvex_gzipped source name)
  set(out "${KORVEX_PACKAGE_FILES_DIR}/${name}.gz")
  add_custom_command(OUTPUT "${out}"
    COMMAND "${KORVEX_GZIP}" -9nc "${source}" > "${out}"
    DEPENDS "${source}"
    COMMENT "Compressing ${name}")
  set(KORVEX_GZIPPED_FILES ${KORVEX_GZIPPED_FILES} "${out}" PARENT_SCOPE)
endfunction()

configure_file("${KORVEX_PACKAGING_DIR}/korvex.6.in" "${KORVEX_PACKAGE_FILES_DIR}/korvex.6" @ONLY)
configure_file("${KORVEX_PACKAGING_DIR}/korvex-image.1.in" "${KORVEX_PACKAGE_FILES_DIR}/korvex-image.1" @ONLY)
configure_file("${KORVEX_PACKAGING_DIR}/korvex-server.8.in" "${KORVEX_PACKAGE_FILES_DIR}/korvex-server.8" @ONLY)
configure_file("${KORVEX_PACKAGING_DIR}/org.korvex.korvex.metainfo.xml.in"
  "${KORVEX_PACKAGE_FILES_DIR}/org.korvex.korvex.metainfo.xml" @ONLY)
korvex_gzipped("${KORVEX_PACKAGE_FILES_DIR}/korvex.6" korvex.6)
korvex_gzipped("${KORVEX_PACKAGE_FILES_DIR}/korvex-image.1" korvex-image.1)
korvex_gzipped("${KORVEX_PACKAGE_FILES_DIR}/korvex-server.8" korvex-server.8)
# A package whose version has no Debian revision is a native one: its changelog is changelog.gz.
configure_file("${KORVEX_PACKAGING_DIR}/changelog.in" "${KORVEX_PACKAGE_FILES_DIR}/changelog" @ONLY)
korvex_gzipped("${KORVEX_PACKAGE_FILES_DIR}/changelog" changelog)
add_custom_target(korvex-package-files ALL DEPENDS ${KORVEX_GZIPPED_FILES})

# The changelog's and the metadata's newest entries name the version being built.
file(STRINGS "${KORVEX_PACKAGING_DIR}/changelog.in" korvex_changelog_top LIMIT_COUNT 1)
if(NOT korvex_changelog_top MATCHES "^korvex \\(${PROJECT_VERSION}\\) ")
  message(WARNING "packaging/changelog.in has no entry for version ${PROJECT_VERSION} at its top")
endif()
file(READ "${KORVEX_PACKAGING_DIR}/org.korvex.korvex.metainfo.xml.in" korvex_metainfo)
if(NOT korvex_metainfo MATCHES "<release version=\"${PROJECT_VERSION}\"")
  message(WARNING "packaging/org.korvex.korvex.metainfo.xml.in has no release ${PROJECT_VERSION}")
endif()

install(FILES "${KORVEX_PACKAGE_FILES_DIR}/korvex.6.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES "${KORVEX_PACKAGE_FILES_DIR}/korvex-image.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(KORVEX_SERVER)
  install(FILES "${KORVEX_PACKAGE_FILES_DIR}/korvex-server.8.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
  # The class server's service, installed but not enabled: its unit where Debian 12 keeps the
  # packages' units, its options in /etc/default (a conffile), and its system user, made by the
  # postinst from the sysusers.d file.
  install(FILES "${KORVEX_PACKAGING_DIR}/korvex-server.service" DESTINATION /lib/systemd/system)
  install(FILES "${KORVEX_PACKAGING_DIR}/korvex-server.default" DESTINATION /etc/default RENAME korvex-server)
  install(FILES "${KORVEX_PACKAGING_DIR}/korvex-server.sysusers" DESTINATION lib/sysusers.d
    RENAME korvex-server.conf)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${KORVEX_PACKAGING_DIR}/postinst;${KORVEX_PACKAGING_DIR}/conffiles")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "systemd | systemd-standalone-sysusers")
endif()
# The korvex page that korvex-server serves: the browser build's site, made by Emscripten
# (scripts/web.sh, or the web_site test into <build>/web/site). A plain cmake --install goes on
# without it; a package is not made without it (packaging/site_check.cmake).
if(KORVEX_SERVER)
  set(KORVEX_PACKAGE_SITE_DIR "${CMAKE_BINARY_DIR}/web/site"
    CACHE PATH "The korvex web site (built by scripts/web.sh) that the package installs for korvex-server")
  install(DIRECTORY "${KORVEX_PACKAGE_SITE_DIR}/" DESTINATION ${CMAKE_INSTALL_DATADIR}/korvex/site OPTIONAL
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  set(CPACK_KORVEX_SITE_DIR "${KORVEX_PACKAGE_SITE_DIR}")
  set(CPACK_PRE_BUILD_SCRIPTS "${KORVEX_PACKAGING_DIR}/site_check.cmake")
endif()

install(FILES "${KORVEX_PACKAGE_FILES_DIR}/org.korvex.korvex.metainfo.xml"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES "${KORVEX_PACKAGING_DIR}/copyright" "${KORVEX_PACKAGE_FILES_DIR}/changelog.gz"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvex)
set(CPACK_PACKAGE_NAME korvex)
set(CPACK_PACKAGE_VENDOR "korvex maintainers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${KORVEX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "music ear-training and music-reading drills")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KORVEX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The synopsis is CPACK_PACKAGE_DESCRIPTION_SUMMARY; this is the long description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "korvex drills pupils in seven families of exercises, each at ten levels:
rhythm by ear, pitch contour, bar lines, the wrong note in a known tune,
notes by ear, key signatures and intervals. It shows a 640x350, 16-colour
screen in a window, plays its tones exactly on time, and speaks French,
English, German, Spanish, Italian or Dutch.
.
A teacher builds a graded test of up to nine exercise runs, hands the
computer to the pupil, and finds every finished pass recorded in a results
file that spreadsheets open. A headless mode runs the program from scripts,
without a window or sound; korvex-image converts the program's pictures to
and from PNG.")

include(CPack)
