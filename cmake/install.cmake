# Installation and the Debian package.
#
# `cmake --install` puts the two programs into the binary folder and, on
# free desktops, the menu entry, the icon and the AppStream metainfo where the
# desktop finds them, the manual pages, and the copyright and changelog of the
# Debian package. One application id names the first three; the program gives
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

# The package's release on top of the program's version: 0.1.0-1 is the first
# package of 0.1.0. resources/debian/changelog names the same version.
set(ZARVESTA_PACKAGE_RELEASE 1)

# The value of `NAME = NUMBER` in a source header, so that the manual pages
# say what the code does.
function(zarvesta_source_constant variable header name)
    file(STRINGS "${PROJECT_SOURCE_DIR}/${header}" line REGEX " ${name} = [0-9]+")
    if(NOT line MATCHES " ${name} = ([0-9]+)")
        message(FATAL_ERROR "${header} defines no ${name}")
    endif()
    set(${variable} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        "${PROJECT_SOURCE_DIR}/${header}")
endfunction()

# Compressed as Debian wants it: gzip -9n stores neither a name nor a time, so
# the same text always gives the same bytes.
function(zarvesta_gzip source output)
    execute_process(COMMAND "${ZARVESTA_GZIP}" -9n -c "${source}" OUTPUT_FILE "${output}"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "gzip could not compress ${source}")
    endif()
endfunction()

# The manual pages, the copyright and changelog that every Debian package
# carries in its documentation folder, and the package's lintian overrides.
if(UNIX AND NOT APPLE)
    find_program(ZARVESTA_GZIP gzip REQUIRED)
    set(zarvesta_doc "${PROJECT_BINARY_DIR}/doc")
    file(MAKE_DIRECTORY "${zarvesta_doc}")

    zarvesta_source_constant(ZARVESTA_MAX_FILMS store/tables.h MaxFilms)
    zarvesta_source_constant(ZARVESTA_DEMO_FILMS tools/demofilms.h DemoDefaultFilms)
    zarvesta_source_constant(ZARVESTA_DEMO_SEED tools/demofilms.h DemoDefaultSeed)
    foreach(page zarvesta.1 zarvesta-catalogue.1)
        configure_file("${PROJECT_SOURCE_DIR}/resources/man/${page}" "${zarvesta_doc}/${page}"
            @ONLY)
        zarvesta_gzip("${zarvesta_doc}/${page}" "${zarvesta_doc}/${page}.gz")
        install(FILES "${zarvesta_doc}/${page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
    endforeach()

    set(zarvesta_changelog "${PROJECT_SOURCE_DIR}/resources/debian/changelog")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        "${zarvesta_changelog}")
    file(STRINGS "${zarvesta_changelog}" zarvesta_changelog_top LIMIT_COUNT 1)
    set(zarvesta_package_version "${PROJECT_VERSION}-${ZARVESTA_PACKAGE_RELEASE}")
    if(NOT zarvesta_changelog_top MATCHES "^zarvesta \\(${zarvesta_package_version}\\) ")
        message(FATAL_ERROR "resources/debian/changelog starts with \"${zarvesta_changelog_top}\"; "
            "its first entry must be version ${zarvesta_package_version}")
    endif()
    zarvesta_gzip("${zarvesta_changelog}" "${zarvesta_doc}/changelog.Debian.gz")
    install(FILES "${PROJECT_SOURCE_DIR}/resources/debian/copyright"
        "${zarvesta_doc}/changelog.Debian.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
    install(FILES "${PROJECT_SOURCE_DIR}/resources/debian/lintian-overrides"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME zarvesta)
endif()

# The Debian package (scripts/package runs `cpack -G DEB`). The libraries it
# needs come from dpkg-shlibdeps; xdg-open hands the magnet links on, and the
# Liberation fonts stand in for the windows' MS Sans Serif, Courier New and
# Times New Roman (the captions are measured against their room in them).
set(CPACK_PACKAGE_NAME "zarvesta")
set(CPACK_PACKAGE_VENDOR "The Zarvesta developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_DEBIAN_PACKAGE_RELEASE "${ZARVESTA_PACKAGE_RELEASE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue of Soviet and Russian films")
# Debian shows the description as it stands, so its lines are broken by hand
# (at most 80 characters); an empty line is a paragraph break.
set(CPACK_PACKAGE_DESCRIPTION [[
Zarvesta shows a catalogue of Soviet and Russian films as a wall of posters.
A click on a poster shows the film's details; a click on its magnet bar opens
the film's magnet link in the BitTorrent client of the desktop. A hidden
editing panel lets a catalogue author store films, fill them from a pasted
text description and import posters.

The package also holds zarvesta-catalogue, the command-line tool for
catalogue authors: it reports on and checks a catalogue, exports it to JSON
or CSV and imports it back, frees the description entries that no film uses,
gives films posters and writes demo catalogues.]])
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
