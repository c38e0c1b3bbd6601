# What every quadint library gets: its headers under the path they have in the source
# tree and nothing else (an include against the arrows of the layout fails to compile
# instead of going unnoticed), the one warning set, and a namespaced alias for
# projects that add quadint with add_subdirectory (quadint_core is quadint::core).

# -Wall -Wextra apply to everything (top CMakeLists.txt); the libraries' own sources
# also get these.
set(QUADINT_STRICT_WARNINGS -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast)

# The headers are linked into a folder of the build tree; a header added later is linked
# when the build next checks the glob.
function(quadint_library_headers target)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(root ${PROJECT_BINARY_DIR}/include/${target})
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root}/${folder})
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(header ${headers})
        get_filename_component(name ${header} NAME)
        file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
    endforeach()
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
endfunction()

# The libraries a shared module (the --plot drawing, the Python module) links are built
# as position-independent code, bound within each program (no interposition).
# Each module lists them beside itself.
function(quadint_position_independent)
    foreach(library ${ARGN})
        set_property(TARGET ${library} PROPERTY POSITION_INDEPENDENT_CODE ON)
        set_property(TARGET ${library} APPEND PROPERTY COMPILE_OPTIONS -fno-semantic-interposition)
    endforeach()
endfunction()

# Call after add_library in the library's folder.
function(quadint_library target)
    quadint_library_headers(${target})
    target_compile_features(${target} PUBLIC cxx_std_20)
    target_compile_options(${target} PRIVATE ${QUADINT_STRICT_WARNINGS})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "MODULE_LIBRARY")
        string(REGEX REPLACE "^quadint_|_lib$" "" short ${target})
        add_library(quadint::${short} ALIAS ${target})
    endif()
endfunction()
