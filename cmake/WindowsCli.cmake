# The Windows build of marlox-cli that holds logs inside Wine prefixes, where
# a native lock does not stop a program running under Wine. Marlox looks for
# it in MARLOX_WINDOWS_CLI_DIR (or at $MARLOX_WINE_CLI). A native build that
# is given one (cross-built with the windows preset) installs it there; Wine
# itself is only suggested by the package.
set(MARLOX_WINDOWS_CLI_DIR "/usr/lib/marlox" CACHE PATH "Folder of the Windows marlox-cli.exe on the installed system")
set(MARLOX_WINDOWS_CLI_EXE "" CACHE FILEPATH "A cross-built marlox-cli.exe to install into MARLOX_WINDOWS_CLI_DIR")

if(NOT WIN32 AND MARLOX_WINDOWS_CLI_EXE)
  install(PROGRAMS "${MARLOX_WINDOWS_CLI_EXE}" DESTINATION "${MARLOX_WINDOWS_CLI_DIR}")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine")
endif()
