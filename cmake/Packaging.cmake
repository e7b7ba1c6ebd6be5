# Installation layout and the Debian package.
#
# <prefix>/lib/lumen-tone-keeper/   the program folder: everything that ships
#                                   together, as in build/bin
# <prefix>/bin/                     links to the tray program and ltkctl
# <prefix>/lib/udev/rules.d/        the udev rule (display access)
# <prefix>/lib/modules-load.d/      the i2c-dev load entry
# <prefix>/share/applications/      the desktop entry
# <prefix>/share/icons/hicolor/     the icon
# <prefix>/share/metainfo/          the AppStream metadata
# <prefix>/share/man/               the manual pages
# <prefix>/share/doc/lumen-tone-keeper/  copyright, changelog.gz
set(LTK_PROGRAM_FOLDER lib/lumen-tone-keeper)
set(LTK_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(LTK_DOC_FOLDER share/doc/lumen-tone-keeper)
set(LTK_METAINFO com.velk_display.LumenToneKeeper.metainfo.xml)

install(TARGETS LumenToneKeeperProject1 ltkctl DriverSetup DDCHelper
    RUNTIME DESTINATION ${LTK_PROGRAM_FOLDER}
    LIBRARY DESTINATION ${LTK_PROGRAM_FOLDER})
# Made by resources/ (the language file and the typeset user guides).
install(FILES ${LTK_BIN_DIR}/Language.ini DESTINATION ${LTK_PROGRAM_FOLDER})
install(DIRECTORY ${LTK_BIN_DIR}/Help DESTINATION ${LTK_PROGRAM_FOLDER})

# Display access ships where udev and systemd look for a package's files.
# DriverSetup (for installs by hand) copies them from its own folder, so the
# program folder links to them: one copy of each.
install(FILES ${LTK_PACKAGING_DIR}/70-lumen-tone-keeper-i2c.rules DESTINATION lib/udev/rules.d)
install(FILES ${LTK_PACKAGING_DIR}/lumen-tone-keeper-i2c.conf DESTINATION lib/modules-load.d)

# Relative links, so a staged or relocated tree stays whole.
set(LTK_LINK_DIR ${CMAKE_BINARY_DIR}/packaging/links)
file(MAKE_DIRECTORY ${LTK_LINK_DIR}/bin ${LTK_LINK_DIR}/program)
file(CREATE_LINK ../${LTK_PROGRAM_FOLDER}/LumenToneKeeperProject1 ${LTK_LINK_DIR}/bin/lumen-tone-keeper SYMBOLIC)
file(CREATE_LINK ../${LTK_PROGRAM_FOLDER}/ltkctl ${LTK_LINK_DIR}/bin/ltkctl SYMBOLIC)
install(FILES ${LTK_LINK_DIR}/bin/lumen-tone-keeper ${LTK_LINK_DIR}/bin/ltkctl DESTINATION bin)
file(CREATE_LINK ../udev/rules.d/70-lumen-tone-keeper-i2c.rules
    ${LTK_LINK_DIR}/program/70-lumen-tone-keeper-i2c.rules SYMBOLIC)
file(CREATE_LINK ../modules-load.d/lumen-tone-keeper-i2c.conf
    ${LTK_LINK_DIR}/program/lumen-tone-keeper-i2c.conf SYMBOLIC)
install(FILES ${LTK_LINK_DIR}/program/70-lumen-tone-keeper-i2c.rules
    ${LTK_LINK_DIR}/program/lumen-tone-keeper-i2c.conf DESTINATION ${LTK_PROGRAM_FOLDER})

# The desktop entry starts the program in its own folder: the help documents
# are looked up under ./Help/ of the current directory first (then beside
# the program).
install(CODE "
  file(READ \"${LTK_PACKAGING_DIR}/lumen-tone-keeper.desktop\" entry)
  string(APPEND entry \"Path=\${CMAKE_INSTALL_PREFIX}/${LTK_PROGRAM_FOLDER}\\n\")
  file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/lumen-tone-keeper.desktop\" \"\${entry}\")
")
install(FILES ${LTK_PACKAGING_DIR}/${LTK_METAINFO} DESTINATION share/metainfo)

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

# Manual pages, compressed by the build (docs/man).
foreach(page ${LTK_MANUAL_PAGES})
  string(REGEX REPLACE ".*\\." "" section ${page})
  install(FILES ${LTK_MAN_DIR}/${page}.gz DESTINATION share/man/man${section})
endforeach()

# copyright and the changelog, as Debian policy places them.
set(LTK_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${LTK_CHANGELOG_GZ}
    COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh ${LTK_PACKAGING_DIR}/changelog ${LTK_CHANGELOG_GZ}
    DEPENDS ${LTK_PACKAGING_DIR}/changelog
    COMMENT "Compressing the changelog"
    VERBATIM)
add_custom_target(ltk_changelog ALL DEPENDS ${LTK_CHANGELOG_GZ})
install(FILES ${LTK_PACKAGING_DIR}/copyright ${LTK_CHANGELOG_GZ} DESTINATION ${LTK_DOC_FOLDER})

# Debian package: `cpack -G DEB` in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumen-tone-keeper)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velk")
set(CPACK_PACKAGE_CONTACT "Lumen Tone Keeper developers <ltk@velk-display.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Keeps a Velk monitor's colour steady as the room light changes")
# Lines within Debian's 80 columns; CPack indents each one.
set(CPACK_PACKAGE_DESCRIPTION [=[Lumen Tone Keeper reads the ambient light sensor of a Velk monitor over
DDC/CI, turns the readings into a colour gain matrix and writes it into the
monitor. It lives in the notification area, with an automatic mode, nine
lighting presets and a disabled mode.

The package also holds ltkctl, a command-line companion, and the udev rule
that gives the user at the seat access to the monitors' I2C buses.]=])
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.velk-display.com")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library versions from the binaries themselves; the packages below are what
# they load at run time without linking (the Qt platform plugins) or what
# the udev rule needs to take effect.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${LTK_BIN_DIR})
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, udev")
# Qt's Wayland platform plugin: in a Wayland session the program then runs
# natively rather than through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${LTK_PACKAGING_DIR}/postinst ${LTK_PACKAGING_DIR}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
