# What `cmake --install` puts in place: the programs, and for the window its desktop
# entry and icon where desktops look for them, and the man pages (help2man, from the
# built programs' --help and --version).
option(QUADINT_INSTALL "Install rules and packaging for quadint's programs" ${PROJECT_IS_TOP_LEVEL})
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
