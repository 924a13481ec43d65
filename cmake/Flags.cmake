# Compiler flags shared by every target.
#
# Floating point: results must be bit-identical between builds, so the compiler may
# neither contract a*b+c into a fused multiply-add nor reorder sums.
# -fno-trapping-math changes no result; it only lets GCC vectorise conditional updates.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math -fno-trapping-math)

if(PIRIFORM_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

if(PIRIFORM_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "PIRIFORM_FUZZ needs clang (libFuzzer): configure with CXX=clang++")
    endif()
    # Every layer gets the fuzzer's coverage; the targets link libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

if(PIRIFORM_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Builds with AddressSanitizer check leaks at exit (the programs', the tests' and the build
# tools'), with the system libraries' own leaks suppressed from one file. The options are
# linked into each executable itself: a definition inside a static library would be left
# out of every executable that needs nothing else from its object file.
if(PIRIFORM_SANITIZE OR PIRIFORM_FUZZ)
    add_library(piriform_leak_check_options OBJECT ${CMAKE_CURRENT_LIST_DIR}/leak_check_options.cpp)
    target_compile_definitions(piriform_leak_check_options PRIVATE
        PIRIFORM_LSAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/tests/lsan.supp")
    link_libraries($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:piriform_leak_check_options>)
endif()

# Where the resource file is copied so that every executable finds it beside itself.
set(PIRIFORM_RESOURCE_FILE ${PROJECT_SOURCE_DIR}/resources/resources.json)

# piriform_copy_resources(target): put the resource file next to the target's binary.
function(piriform_copy_resources target)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PIRIFORM_RESOURCE_FILE}
                $<TARGET_FILE_DIR:${target}>/resources.json
        VERBATIM)
endfunction()

# piriform_layer(name DIR dir DEPS ...): one static library per layer, made of every
# .cpp under dir (so adding a file needs no CMake edit).
function(piriform_layer name)
    cmake_parse_arguments(L "" "DIR" "DEPS" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${L_DIR}/*.cpp)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
endfunction()
