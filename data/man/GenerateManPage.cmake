# Writes the gzipped man page of one of quadint's programs from its --help and --version
# through help2man; run with `cmake -P`:
#   -DPROGRAM=<built program> -DDESCRIPTION=<NAME line> -DINCLUDE=<.h2m> -DOUTPUT=<x.1.gz>
foreach(variable PROGRAM DESCRIPTION INCLUDE OUTPUT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "GenerateManPage: ${variable} is not set")
    endif()
endforeach()
find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)

# No display: the window program answers and exits instead of opening a window. A fixed
# locale: the page does not depend on who builds it (SOURCE_DATE_EPOCH, when set, fixes
# its date too).
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
unset(ENV{QT_QPA_PLATFORM})
set(ENV{LC_ALL} C.UTF-8)

get_filename_component(name "${PROGRAM}" NAME)
get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(REMOVE "${OUTPUT}")

# help2man would make a page of whatever --version prints, an error message too: check
# first that the program answers.
execute_process(COMMAND "${PROGRAM}" --version
    OUTPUT_VARIABLE version RESULT_VARIABLE status ERROR_QUIET TIMEOUT 30)
if(NOT status EQUAL 0 OR NOT version MATCHES "^${name} [0-9]")
    string(REGEX MATCH "^[^\n]*" first "${version}")
    message(FATAL_ERROR "${name} --version does not answer '${name} <version>': '${first}'")
endif()

# help2man hands the program to a shell and opens the include file by a two-argument
# open: give it only names of our own, in a folder of our own, so no character of the
# build's path reaches either.
set(work "${folder}/${name}.help2man")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
file(CREATE_LINK "${PROGRAM}" "${work}/${name}" SYMBOLIC)
file(COPY_FILE "${INCLUDE}" "${work}/include.h2m")
execute_process(
    COMMAND "${HELP2MAN}" --no-info --section=1 "--name=${DESCRIPTION}"
            --include=./include.h2m "./${name}"
    WORKING_DIRECTORY "${work}"
    OUTPUT_VARIABLE page ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
file(REMOVE_RECURSE "${work}")
if(NOT status EQUAL 0 OR NOT page MATCHES "\n\\.TH ")
    message(FATAL_ERROR "help2man could not make the man page of ${name}: ${status} ${errors}")
endif()

# help2man makes sections of the headings it knows (Options:, Environment:) and
# subsections of the others; the exit status is a section of its own in a man page.
string(REPLACE "\n.SS \"Exit status:\"\n" "\n.SH \"EXIT STATUS\"\n" page "${page}")

string(REGEX REPLACE "\\.gz$" "" plain "${OUTPUT}")
file(WRITE "${plain}" "${page}")
# -n: no name or time stamp in the gzip header, so the same page gives the same bytes.
execute_process(COMMAND "${GZIP}" -9nf "${plain}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${plain}")
endif()
