# Arb, the ball arithmetic library, and FLINT and GMP under it (Debian: libflint-arb-dev).
# Defines Arb_FOUND and the imported target Arb::Arb.
find_path(Arb_INCLUDE_DIR arb.h)
find_library(Arb_LIBRARY NAMES flint-arb arb)
find_library(Arb_FLINT_LIBRARY NAMES flint)
find_library(Arb_GMP_LIBRARY NAMES gmp)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Arb REQUIRED_VARS Arb_LIBRARY Arb_FLINT_LIBRARY Arb_GMP_LIBRARY Arb_INCLUDE_DIR)
if(Arb_FOUND AND NOT TARGET Arb::Arb)
    add_library(Arb::Arb UNKNOWN IMPORTED)
    set_target_properties(Arb::Arb PROPERTIES
        IMPORTED_LOCATION ${Arb_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${Arb_INCLUDE_DIR}
        INTERFACE_LINK_LIBRARIES "${Arb_FLINT_LIBRARY};${Arb_GMP_LIBRARY}")
endif()
mark_as_advanced(Arb_INCLUDE_DIR Arb_LIBRARY Arb_FLINT_LIBRARY Arb_GMP_LIBRARY)
