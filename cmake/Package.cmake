# `cpack -G DEB` from an installed build: quadint_<version>_amd64.deb under /usr, its
# dependencies read from the programs by dpkg-shlibdeps (Debian's dpkg-dev). Desktops
# pick up the entry and the icon through the file triggers of desktop-file-utils and
# the icon cache, so the package needs no maintainer scripts of its own.
if(NOT QUADINT_INSTALL)
    return()
endif()

set(CPACK_PACKAGE_NAME quadint)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUADINT_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "double integral of a formula over a quadrilateral")
# The extended description as the control file wants it: lines under 80 columns, a
# blank line between paragraphs (CPack indents it).
set(CPACK_PACKAGE_DESCRIPTION [[
quadint computes the double integral of a formula f(x, y) over a plane
quadrilateral given by its four corners: the composite trapezoidal rule on a
bilinearly mapped grid, in 80-bit extended precision, on every core.

It comes as a window (quadint) and as a console program (quadint-cli) that
prints the result on one line for scripts and terminals; quadint-cli --prove
also encloses the exact integral in an interval proven by ball arithmetic.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Arb and FLINT, the ball arithmetic of --prove, come from the programs' links like the
# C++ runtime (libflint-arb2, libflint17).
# What the programs need that no library link shows: the icon theme every desktop falls
# back on (the hicolor icons are found through it); Qt's platform plugins (X11, Wayland),
# which Qt's libraries only recommend, and without which the window cannot open; and the
# font the window's layout is measured in (a wider fallback cuts its labels).
if(QUADINT_GUI)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "hicolor-icon-theme, qt6-qpa-plugins, fonts-liberation")
endif()
# The Python module's interpreter (python/CMakeLists.txt), when it is built.
list(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ${QUADINT_PYTHON_PACKAGE_DEPENDS})
list(JOIN CPACK_DEBIAN_PACKAGE_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
