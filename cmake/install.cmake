# SPDX-License-Identifier: GPL-3.0-or-later
# Installation.
#
# `cmake --install` puts the two programs into the binary folder and, on
# free desktops, the menu entry, the icon and the AppStream metainfo where the
# desktop finds them, the manual pages and the tool's bash and zsh completions; the
# Debian package (debian/) adds its copyright and changelog. One application id names the first three; the program gives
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

# The manual pages, with the limits the sources define.
if(UNIX AND NOT APPLE)
    find_program(ZARVESTA_GZIP gzip REQUIRED)
    set(zarvesta_doc "${PROJECT_BINARY_DIR}/doc")
    file(MAKE_DIRECTORY "${zarvesta_doc}")

    zarvesta_source_constant(ZARVESTA_MAX_FILMS store/catalogue.h MaxFilms)
    zarvesta_source_constant(ZARVESTA_DEMO_FILMS tools/demofilms.h DemoDefaultFilms)
    zarvesta_source_constant(ZARVESTA_DEMO_SEED tools/demofilms.h DemoDefaultSeed)
    foreach(page zarvesta.1 zarvesta-catalogue.1)
        configure_file("${PROJECT_SOURCE_DIR}/resources/man/${page}" "${zarvesta_doc}/${page}"
            @ONLY)
        zarvesta_gzip("${zarvesta_doc}/${page}" "${zarvesta_doc}/${page}.gz")
        install(FILES "${zarvesta_doc}/${page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
    endforeach()

    # The Debian package (debian/, built by scripts/package) carries the same
    # version as the program: 0.1.0-1 is the first package of 0.1.0.
    set(zarvesta_changelog "${PROJECT_SOURCE_DIR}/debian/changelog")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        "${zarvesta_changelog}")
    file(STRINGS "${zarvesta_changelog}" zarvesta_changelog_top LIMIT_COUNT 1)
    if(NOT zarvesta_changelog_top MATCHES "^zarvesta \\(${PROJECT_VERSION}-[0-9]+\\) ")
        message(FATAL_ERROR "debian/changelog starts with \"${zarvesta_changelog_top}\"; "
            "its first entry must be a package of version ${PROJECT_VERSION}")
    endif()

    # The shell completions of the catalogue tool: bash's where bash-completion
    # loads it on demand.
    install(FILES "${PROJECT_SOURCE_DIR}/resources/completion/zarvesta-catalogue.bash"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions"
        RENAME zarvesta-catalogue)
    # zsh's own completion folder for packaged programs, which Debian's zsh
    # searches.
    install(FILES "${PROJECT_SOURCE_DIR}/resources/completion/_zarvesta-catalogue"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions")
endif()
