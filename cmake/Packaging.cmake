# Installation layout and the Debian package.
#
# <prefix>/lib/lumen-tone-keeper/  the program folder: everything that ships
#                                  together, as in build/bin
# <prefix>/bin/                    links to the tray program and ltkctl
# <prefix>/share/applications/     the desktop entry
# <prefix>/share/icons/hicolor/    the icon
set(LTK_PROGRAM_FOLDER lib/lumen-tone-keeper)
set(LTK_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS LumenToneKeeperProject1 ltkctl DriverSetup DDCHelper
    RUNTIME DESTINATION ${LTK_PROGRAM_FOLDER}
    LIBRARY DESTINATION ${LTK_PROGRAM_FOLDER})

# Made by resources/ (the language file and the typeset user guides).
install(FILES ${LTK_BIN_DIR}/Language.ini DESTINATION ${LTK_PROGRAM_FOLDER})
install(DIRECTORY ${LTK_BIN_DIR}/Help DESTINATION ${LTK_PROGRAM_FOLDER})

# What DriverSetup copies into the system folders comes from its own folder.
install(FILES
    ${LTK_PACKAGING_DIR}/70-lumen-tone-keeper-i2c.rules
    ${LTK_PACKAGING_DIR}/lumen-tone-keeper-i2c.conf
    DESTINATION ${LTK_PROGRAM_FOLDER})

# Relative links, so a staged or relocated tree stays whole.
set(LTK_LINK_DIR ${CMAKE_BINARY_DIR}/packaging/bin)
file(MAKE_DIRECTORY ${LTK_LINK_DIR})
file(CREATE_LINK ../${LTK_PROGRAM_FOLDER}/LumenToneKeeperProject1 ${LTK_LINK_DIR}/lumen-tone-keeper SYMBOLIC)
file(CREATE_LINK ../${LTK_PROGRAM_FOLDER}/ltkctl ${LTK_LINK_DIR}/ltkctl SYMBOLIC)
install(FILES ${LTK_LINK_DIR}/lumen-tone-keeper ${LTK_LINK_DIR}/ltkctl DESTINATION bin)

# The desktop entry starts the program in its own folder: the help documents
# are looked up under ./Help/ of the current directory.
install(CODE "
  file(READ \"${LTK_PACKAGING_DIR}/lumen-tone-keeper.desktop\" entry)
  string(APPEND entry \"Path=\${CMAKE_INSTALL_PREFIX}/${LTK_PROGRAM_FOLDER}\\n\")
  file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/lumen-tone-keeper.desktop\" \"\${entry}\")
")

# The tray icon's picture, installed under the name the desktop entry uses.
set(LTK_APP_ICON ${PROJECT_SOURCE_DIR}/resources/icons/lumen-tone-keeper.png CACHE FILEPATH
    "Application icon for the desktop entry: a 256x256 PNG or an SVG")
get_filename_component(ltk_icon_ext ${LTK_APP_ICON} LAST_EXT)
if(ltk_icon_ext STREQUAL ".svg")
  set(ltk_icon_dir share/icons/hicolor/scalable/apps)
else()
  set(ltk_icon_dir share/icons/hicolor/256x256/apps)
endif()
if(NOT EXISTS ${LTK_APP_ICON})
  message(FATAL_ERROR "No application icon at ${LTK_APP_ICON} (LTK_APP_ICON)")
endif()
install(FILES ${LTK_APP_ICON} DESTINATION ${ltk_icon_dir} RENAME lumen-tone-keeper${ltk_icon_ext})

# Debian package: `cpack -G DEB` in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumen-tone-keeper)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velk")
set(CPACK_PACKAGE_CONTACT "Lumen Tone Keeper developers <ltk@velk-display.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Keeps a Velk monitor's colour steady as the room light changes")
set(CPACK_PACKAGE_DESCRIPTION
    "Lumen Tone Keeper reads the ambient light sensor of a Velk monitor over DDC/CI, turns the readings into a colour gain matrix and writes it into the monitor. It lives in the notification area. The package also holds ltkctl, a command-line companion, and DriverSetup, which gives the user at the seat access to the monitors' I2C buses.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library versions from the binaries themselves; the packages below are what
# they load at run time without linking (the Qt platform plugins) or what
# DriverSetup's files need to take effect.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${LTK_BIN_DIR})
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6widgets6, libqt6network6, libqt6gui6, qt6-qpa-plugins, libxcb1, udev")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${LTK_PACKAGING_DIR}/postinst ${LTK_PACKAGING_DIR}/prerm ${LTK_PACKAGING_DIR}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
