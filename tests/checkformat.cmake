# Checks every C++ source against what clang-format makes of it, or formats them all in place:
#   cmake -DSOURCE_DIR=DIR -P checkformat.cmake             fails, naming the files, when one
#                                                           needs formatting
#   cmake -DSOURCE_DIR=DIR -DFORMAT=ON -P checkformat.cmake  formats them (scripts/format)
# The sources are laid out by clang-format 14. Each major version lays out the same style a
# little differently (19 breaks a call with a lambda among its arguments elsewhere), so no other
# version judges or rewrites them: with another one the check is skipped and the formatting
# refused, saying which version was found.
set(version 14)
find_program(clang_format NAMES clang-format-${version} clang-format NO_CACHE)
set(found "none")
if(clang_format)
    execute_process(COMMAND ${clang_format} --version OUTPUT_VARIABLE found
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(found "${clang_format}: ${found}")
endif()
if(NOT found MATCHES "clang-format version ${version}\\.")
    set(why "the sources are laid out by clang-format ${version}; found ${found}")
    if(FORMAT)
        message(FATAL_ERROR "Not formatting: ${why}. Install clang-format-${version}.")
    endif()
    # ctest reads this line as a skip (the format test's SKIP_REGULAR_EXPRESSION).
    message(STATUS "Format check skipped: ${why}")
    return()
endif()

file(GLOB_RECURSE files
    ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h
    ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h
    ${SOURCE_DIR}/bench/*.cpp ${SOURCE_DIR}/bench/*.h
    ${SOURCE_DIR}/assets/*.cpp ${SOURCE_DIR}/assets/*.h
    ${SOURCE_DIR}/tools/*.cpp ${SOURCE_DIR}/tools/*.h
    ${SOURCE_DIR}/fuzz/*.cpp ${SOURCE_DIR}/fuzz/*.h)
list(LENGTH files count)
if(FORMAT)
    execute_process(COMMAND ${clang_format} -i ${files} WORKING_DIRECTORY ${SOURCE_DIR}
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${clang_format} could not format the ${count} files")
    endif()
    return()
endif()
execute_process(COMMAND ${clang_format} --dry-run --Werror ${files}
    WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "clang-format: some of the ${count} files need formatting; run scripts/format")
endif()
message(STATUS "clang-format: ${count} files clean")
