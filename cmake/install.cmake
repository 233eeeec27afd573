# Installation and the Debian package.
#
# `cmake --install` puts the two programs into the binary folder and, on
# free desktops, the menu entry, the icon and the AppStream metainfo where the
# desktop finds them. One application id names all three; the program gives
# the same id to Qt as its desktop file name, so the desktop ties its windows to
# the menu entry and the icon.

include(GNUInstallDirs)

set(ZARVESTA_APP_ID "io.github.zarvesta.Zarvesta")
set(ZARVESTA_DESKTOP_DIR "${PROJECT_SOURCE_DIR}/resources/desktop")

install(TARGETS zarvesta zarvesta-catalogue RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

if(UNIX AND NOT APPLE)
    install(FILES "${ZARVESTA_DESKTOP_DIR}/${ZARVESTA_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
    install(FILES "${ZARVESTA_DESKTOP_DIR}/${ZARVESTA_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
    # The PNGs are rendered from the SVG by resources/desktop/render-icons.
    foreach(size 16 32 48 64 128 256)
        install(FILES "${ZARVESTA_DESKTOP_DIR}/icons/${ZARVESTA_APP_ID}-${size}.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
            RENAME "${ZARVESTA_APP_ID}.png")
    endforeach()
    install(FILES "${ZARVESTA_DESKTOP_DIR}/icons/${ZARVESTA_APP_ID}.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
endif()

# The Debian package (scripts/package runs `cpack -G DEB`). The libraries it
# needs come from dpkg-shlibdeps; xdg-open hands the magnet links on, and the
# Liberation fonts stand in for the window's MS Sans Serif and Courier New.
set(CPACK_PACKAGE_NAME "zarvesta")
set(CPACK_PACKAGE_VENDOR "The Zarvesta developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue of Soviet and Russian films")
set(CPACK_PACKAGE_DESCRIPTION "Zarvesta shows a catalogue of Soviet and Russian films as a wall of \
posters. A click on a poster shows the film's details; a click on its magnet bar opens the \
film's magnet link in the BitTorrent client of the desktop. The package also holds \
zarvesta-catalogue, which writes demo catalogues.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Zarvesta developers <zarvesta@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION "video")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, qt6-wayland")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
include(CPack)
