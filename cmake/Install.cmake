# What `cmake --install` puts in place: the programs, and for the window its desktop
# entry and icon where desktops look for them, and the man pages (help2man, from the
# built programs' --help and --version).
if(NOT QUADINT_INSTALL)
    return()
endif()
# help2man runs the programs while building: not the instrumented ones, whose leak
# reports at exit would fail the build.
set(quadint_man_default ON)
if(QUADINT_SANITIZE)
    set(quadint_man_default OFF)
endif()
option(QUADINT_MAN_PAGES "Make the man pages with help2man (runs the built programs)"
    ${quadint_man_default})

include(GNUInstallDirs)

set(quadint_programs quadint-cli)
if(QUADINT_GUI)
    list(APPEND quadint_programs quadint)
endif()
install(TARGETS ${quadint_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(QUADINT_GUI)
    # quadint-cli finds it there from its own folder (cli/CMakeLists.txt).
    install(TARGETS quadint-plot LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/quadint)
endif()
if(QUADINT_PROVE)
    # The proof module of --prove, found the same way.
    install(TARGETS quadint-prove LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/quadint)
endif()

if(QUADINT_GUI)
    install(FILES ${PROJECT_SOURCE_DIR}/data/quadint.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/icons/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
        FILES_MATCHING PATTERN quadint.svg PATTERN quadint.png)
endif()

# The documents a package carries (share/doc/quadint): the copyright file in Debian's
# machine-readable format, made from LICENSE, and the changelog in Debian's format, made
# from NEWS, signed by the package's maintainer.
set(QUADINT_PACKAGE_MAINTAINER "quadint maintainers <maintainers@quadint.invalid>"
    CACHE STRING "The Maintainer field of the .deb and the signature of its changelog")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/NEWS)
set(quadint_doc ${PROJECT_BINARY_DIR}/doc)

file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(Permission[^\n]*\n.*)$")
    message(FATAL_ERROR "LICENSE: no \"Copyright (c) ...\" line followed by the licence")
endif()
set(holders "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n+$" "" terms "${CMAKE_MATCH_2}")
string(REGEX REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms " ${terms}")
file(WRITE ${quadint_doc}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: quadint

Files: *
Copyright: ${holders}
License: Expat

License: Expat
${terms}
")

# NEWS: entries "quadint VERSION (YYYY-MM-DD)", a blank line, the lines of the entry
# ("  * ...", continued with four spaces), a blank line.
file(READ ${PROJECT_SOURCE_DIR}/NEWS news)
set(changelog "")
set(quadint_weekdays Sat Sun Mon Tue Wed Thu Fri)
set(quadint_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
while(NOT news STREQUAL "")
    # Entries are signed at noon UTC, or at the hour an entry names, so that two releases
    # on one day still rise in the changelog: "quadint 1.3.0 (2026-12-18 06:00)".
    if(NOT news MATCHES "^quadint ([^ \n]+) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])( [0-2][0-9]:[0-5][0-9])?\\)\n")
        message(FATAL_ERROR "NEWS: an entry does not start with \"quadint VERSION (YYYY-MM-DD)\"")
    endif()
    set(time "12:00:00")
    if(CMAKE_MATCH_5)
        string(STRIP "${CMAKE_MATCH_5}:00" time)
    endif()
    set(version ${CMAKE_MATCH_1})
    math(EXPR year "${CMAKE_MATCH_2}")
    math(EXPR month "${CMAKE_MATCH_3}")
    math(EXPR day "${CMAKE_MATCH_4}")
    string(LENGTH "${CMAKE_MATCH_0}" head)
    string(SUBSTRING "${news}" ${head} -1 news)
    string(FIND "${news}" "\nquadint " next)
    if(next EQUAL -1)
        set(body "${news}")
        set(news "")
    else()
        math(EXPR next "${next} + 1")
        string(SUBSTRING "${news}" 0 ${next} body)
        string(SUBSTRING "${news}" ${next} -1 news)
    endif()
    string(REGEX REPLACE "^\n+" "" body "${body}")
    string(REGEX REPLACE "\n+$" "" body "${body}")
    # The day of the week (Zeller's congruence), which the signature line names.
    set(y ${year})
    set(m ${month})
    if(m LESS 3)
        math(EXPR m "${m} + 12")
        math(EXPR y "${y} - 1")
    endif()
    math(EXPR weekday "(${day} + (13 * (${m} + 1)) / 5 + ${y} % 100 + (${y} % 100) / 4 + (${y} / 100) / 4 + 5 * (${y} / 100)) % 7")
    list(GET quadint_weekdays ${weekday} weekday)
    math(EXPR month "${month} - 1")
    list(GET quadint_months ${month} month)
    string(APPEND changelog "quadint (${version}) unstable; urgency=medium\n\n${body}\n\n"
        " -- ${QUADINT_PACKAGE_MAINTAINER}  ${weekday}, ${day} ${month} ${year} ${time} +0000\n\n")
endwhile()
string(REGEX REPLACE "\n\n$" "\n" changelog "${changelog}")
if(NOT changelog MATCHES "^quadint \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "NEWS: its first entry is not the version built, ${PROJECT_VERSION}")
endif()
file(WRITE ${quadint_doc}/changelog "${changelog}")
find_program(GZIP gzip REQUIRED)
# -9n: the most compression, no name or time in the header (the same bytes every time).
add_custom_command(OUTPUT ${quadint_doc}/changelog.gz
    COMMAND ${GZIP} -9nf -k ${quadint_doc}/changelog
    DEPENDS ${quadint_doc}/changelog
    COMMENT "The changelog from NEWS"
    VERBATIM)
add_custom_target(quadint_changelog ALL DEPENDS ${quadint_doc}/changelog.gz)
install(FILES ${quadint_doc}/copyright ${quadint_doc}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(QUADINT_MAN_PAGES)
    find_program(HELP2MAN help2man)
    if(NOT HELP2MAN)
        message(FATAL_ERROR "The man pages need help2man (Debian: apt-get install help2man); "
            "or configure with -DQUADINT_MAN_PAGES=OFF")
    endif()
    set(quadint_man_quadint-cli "double integral of f(x, y) over a quadrilateral, for scripts")
    set(quadint_man_quadint "double integral of f(x, y) over a quadrilateral, in a window")
    set(pages)
    foreach(program ${quadint_programs})
        set(page ${PROJECT_BINARY_DIR}/man/${program}.1.gz)
        add_custom_command(OUTPUT ${page}
            COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}>
                "-DDESCRIPTION=${quadint_man_${program}}"
                -DINCLUDE=${PROJECT_SOURCE_DIR}/data/man/${program}.h2m
                -DOUTPUT=${page}
                -P ${PROJECT_SOURCE_DIR}/data/man/GenerateManPage.cmake
            DEPENDS ${program} ${PROJECT_SOURCE_DIR}/data/man/${program}.h2m
                ${PROJECT_SOURCE_DIR}/data/man/GenerateManPage.cmake
            COMMENT "Man page of ${program}"
            VERBATIM)
        list(APPEND pages ${page})
    endforeach()
    add_custom_target(quadint_man_pages ALL DEPENDS ${pages})
    install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
