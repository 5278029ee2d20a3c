# Run by CPack once the package's files are staged, before it packs them: a package of
# korvex-server holds the korvex page it serves, or is not made.
file(GLOB_RECURSE korvex_staged_site "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/korvex/site/korvex.wasm")
if(NOT korvex_staged_site)
  message(FATAL_ERROR "The package would lack the korvex page that korvex-server serves: no "
    "${CPACK_KORVEX_SITE_DIR}/korvex.wasm. Build the site first (scripts/web.sh --build-only, or "
    "the web_site test) or name it with -DKORVEX_PACKAGE_SITE_DIR=DIR.")
endif()
