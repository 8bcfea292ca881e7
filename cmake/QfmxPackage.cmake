# The program's own Debian package ("cpack -G DEB" in the build folder): the program, its support
# tools and the updater that installs later packages (installed by its own folder) with the
# polkit action it runs under. Its name and version are what the update service checks in a
# downloaded package.
if(TARGET QuillmereFMX)
  install(TARGETS QuillmereFMX RUNTIME DESTINATION bin)
endif()
include(GNUInstallDirs)
# The support assistant and the crash collector go beside the program: each of the three starts
# the others from its own folder.
foreach(program IN ITEMS Faultdesk Faultsift)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${QFMX_INSTALL_BINDIR})
  endif()
endforeach()

# The menu entry, the icon in the theme's sizes, the manual pages, the copyright file and the
# changelog. The desktop file's name is the one the program gives Qt (setDesktopFileName).
set(QFMX_DIST_DIR ${PROJECT_SOURCE_DIR}/dist/linux)
set(QFMX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quillmerefmx)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(FILES ${QFMX_DIST_DIR}/${QFMX_DESKTOP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN ITEMS 16 22 24 32 48 64 128 256)
  install(FILES ${QFMX_DIST_DIR}/icons/${QFMX_ICON_NAME}-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${QFMX_ICON_NAME}.png)
endforeach()
install(FILES ${QFMX_DIST_DIR}/icons/${QFMX_ICON_NAME}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${QFMX_DIST_DIR}/copyright DESTINATION ${QFMX_DOC_DIR})

# Debian wants the changelog and the manual pages compressed, without a time stamp in the gzip
# header (gzip -n), so that the same sources give the same package.
find_program(QFMX_GZIP gzip REQUIRED)
set(QFMX_DIST_BINARY_DIR ${PROJECT_BINARY_DIR}/dist)
set(dist_outputs "")
function(qfmx_gzip_file source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QFMX_DIST_BINARY_DIR}/man
    COMMAND sh -c "\"$0\" -9nc \"$1\" > \"$2\"" ${QFMX_GZIP} ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()
qfmx_gzip_file(${QFMX_DIST_DIR}/changelog ${QFMX_DIST_BINARY_DIR}/changelog.gz)
list(APPEND dist_outputs ${QFMX_DIST_BINARY_DIR}/changelog.gz)
install(FILES ${QFMX_DIST_BINARY_DIR}/changelog.gz DESTINATION ${QFMX_DOC_DIR})
# A manual page for each program of the package, wherever the program itself is installed.
file(GLOB manual_pages CONFIGURE_DEPENDS ${QFMX_DIST_DIR}/man/*.1)
foreach(page IN LISTS manual_pages)
  get_filename_component(name ${page} NAME)
  qfmx_gzip_file(${page} ${QFMX_DIST_BINARY_DIR}/man/${name}.gz)
  list(APPEND dist_outputs ${QFMX_DIST_BINARY_DIR}/man/${name}.gz)
  install(FILES ${QFMX_DIST_BINARY_DIR}/man/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(qfmx_dist_files ALL DEPENDS ${dist_outputs})

# The changelog's newest entry names the version being packaged; a version raised without a
# changelog entry is told here, and the package test fails on it.
file(STRINGS ${QFMX_DIST_DIR}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^quillmerefmx \\(${PROJECT_VERSION}\\) ")
  message(WARNING "dist/linux/changelog has no entry for version ${PROJECT_VERSION} on top")
endif()

# The polkit action of the updater's privileged step: pkexec takes it for the updater where the
# package puts it (exec.path), so that the administrator's question names the program and its
# version; the updater reads the same id (tools/updater/uUpdaterPolkit.h).
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(QFMX_POLKIT_ACTION_ID nl.quillmere.quillmerefmx.update)
set(QFMX_POLKIT_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
set(QFMX_POLKIT_VENDOR_URL "https://quillmerefmx.app")
set(QFMX_POLKIT_EXEC_PATH ${CPACK_PACKAGING_INSTALL_PREFIX}/${QFMX_INSTALL_UPDATERDIR}/AppUpdater)
configure_file(${QFMX_DIST_DIR}/polkit/${QFMX_POLKIT_ACTION_ID}.policy.in
               ${QFMX_DIST_BINARY_DIR}/${QFMX_POLKIT_ACTION_ID}.policy @ONLY)
install(FILES ${QFMX_DIST_BINARY_DIR}/${QFMX_POLKIT_ACTION_ID}.policy
        DESTINATION ${CMAKE_INSTALL_DATADIR}/polkit-1/actions)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmerefmx)
set(CPACK_DEBIAN_PACKAGE_NAME quillmerefmx)
# The program's own four-part version, which the update service also compares.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_CONTACT "Quillmere <support@quillmere.nl>")
set(CPACK_PACKAGE_VENDOR Kestrava)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Chart and navigation program for recreational boaters")
# The summary above is the synopsis; this is the extended description below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "QuillmereFMX shows a chart of inland and coastal waters, from tile servers
or offline chart areas, with marker layers (locks, bridges, harbours),
notices to mariners, notes, routes, tracks, the own ship and AIS targets.
It reads NMEA 0183 and AIS from serial ports, TCP, files and the location
service, plans routes online and keeps routes, tracks and notes as files.

The package also holds the support assistant Faultdesk, which starts the
program with a detailed log, resets it and collects an extended log, and
Faultsift, which packs the program's crash reports from systemd-coredump
and its logs into a ZIP file for support.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quillmerefmx.app")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the program loads or starts at run time, which the shared-library scan cannot see: the
# location plugins, Qt's own translations (its file dialogs in the program's language) and the
# CA certificates of the HTTPS services. Recommended: a Secret Service for the account
# password (without one it is kept enciphered in the settings), the location service, the
# updater's installers, the crash reports Faultsift reads, and xdg-open for links and files.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6positioning6-plugins, qt6-translations-l10n, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gnome-keyring | keepassxc, geoclue-2.0, pkexec, packagekit-tools, systemd-coredump, xdg-utils, fonts-roboto")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Every build compiles with -g, so that a crash file's call stack resolves against the build's
# own binaries; the package ships them stripped.
set(CPACK_STRIP_FILES ON)
include(CPack)
