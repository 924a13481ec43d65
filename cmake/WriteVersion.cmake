# Writes the version header: the project's version, and where the source is a git checkout,
# `git describe` of it (e.g. "0.1.0+g1b4757b-dirty"). Run at every build; the header is
# rewritten only when the text changes, so nothing recompiles without need.
#   cmake -DPROJECT_VERSION=... -DSOURCE_DIR=... -DOUT=... -P WriteVersion.cmake
set(version "${PROJECT_VERSION}")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${SOURCE_DIR}/.git")
    execute_process(COMMAND "${GIT_EXECUTABLE}" describe --always --dirty --tags
        WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE described
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    if(NOT failed AND described)
        # A tag that names this version stands alone; anything else is a build of it.
        if(described STREQUAL "v${PROJECT_VERSION}")
        else()
            set(version "${PROJECT_VERSION}+g${described}")
        endif()
    endif()
endif()
set(text "// Made by cmake/WriteVersion.cmake at build time.\n#pragma once\n#define PIRIFORM_VERSION \"${version}\"\n")
if(EXISTS "${OUT}")
    file(READ "${OUT}" old)
endif()
if(NOT "${old}" STREQUAL "${text}")
    file(WRITE "${OUT}" "${text}")
endif()
