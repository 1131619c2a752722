# Shared build settings and the helpers every component uses.

set(KEX_WARNINGS -Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # The framework's classes overload Create and the scroll calls as the platform's do.
  list(APPEND KEX_WARNINGS -Wno-overloaded-virtual)
endif()
set(KEX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
# The fuzz build: every target instrumented for libFuzzer; the fuzzers link libFuzzer itself.
set(KEX_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

# kex_target_defaults(<target>): warnings, include root and sanitizers for one of our targets.
function(kex_target_defaults target)
  target_compile_options(${target} PRIVATE ${KEX_WARNINGS})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  if(KEX_FUZZ)
    target_compile_options(${target} PRIVATE ${KEX_FUZZ_FLAGS})
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  elseif(KEX_SANITIZE)
    target_compile_options(${target} PRIVATE ${KEX_SANITIZER_FLAGS})
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

function(_kex_check_args fn)
  if(ARGN)
    message(FATAL_ERROR "${fn}: unknown arguments: ${ARGN}")
  endif()
endfunction()

# _kex_sources(<out> <dirs> <files> <exclude>): the .cpp files of the folders, then the files
# named, less the files excluded (all relative to the calling folder).
function(_kex_sources out dirs files exclude)
  set(sources)
  foreach(dir IN LISTS dirs)
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  foreach(file IN LISTS files)
    list(APPEND sources "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
  endforeach()
  foreach(file IN LISTS exclude)
    list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# kex_add_library(<name> [SHARED|STATIC] [WINDOWLESS] [DIRS <dir>...] [FILES <file>...]
#                 [EXCLUDE <file>...] [LINK <lib>...])
# Collects the .cpp files of the named folders and the files named, less those excluded.
# A WINDOWLESS library may take no symbol from anything it does not link: its link fails on a
# member defined in a library above it.
function(kex_add_library name)
  cmake_parse_arguments(ARG "SHARED;STATIC;WINDOWLESS" "" "DIRS;FILES;EXCLUDE;LINK" ${ARGN})
  _kex_check_args(kex_add_library ${ARG_UNPARSED_ARGUMENTS})
  _kex_sources(sources "${ARG_DIRS}" "${ARG_FILES}" "${ARG_EXCLUDE}")
  if(ARG_STATIC)
    add_library(${name} STATIC ${sources})
  else()
    add_library(${name} SHARED ${sources})
  endif()
  kex_target_defaults(${name})
  if(ARG_LINK)
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
  endif()
  # (Not in the fuzz build: clang puts the sanitizer runtime into the programs only.)
  if(ARG_WINDOWLESS AND NOT ARG_STATIC AND NOT KEX_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# kex_add_tests(<name> [DIRS <dir>...] [FILES <file>...] [EXCLUDE <file>...] LINK <lib>...
#               [WINDOWLESS] [SERIAL])
# One test program per component; every GoogleTest case becomes one ctest test that runs headless.
# A WINDOWLESS program has the test main and support without Qt (KexfwCoreTestMain), the others
# an application object and the scripted common dialogs (KexfwTestMain).
function(kex_add_tests name)
  cmake_parse_arguments(ARG "SERIAL;WINDOWLESS" "" "DIRS;FILES;EXCLUDE;LINK" ${ARGN})
  _kex_check_args(kex_add_tests ${ARG_UNPARSED_ARGUMENTS})
  if(NOT KEX_BUILD_TESTS)
    return()
  endif()
  _kex_sources(sources "${ARG_DIRS}" "${ARG_FILES}" "${ARG_EXCLUDE}")
  if(NOT sources)
    return()
  endif()
  if(ARG_DIRS)
    list(GET ARG_DIRS 0 data_dir)
  else()
    list(GET ARG_FILES 0 first_file)
    get_filename_component(data_dir "${first_file}" DIRECTORY)
  endif()
  if(ARG_WINDOWLESS)
    set(main KexfwCoreTestMain)
  else()
    set(main KexfwTestMain)
  endif()
  add_executable(${name} ${sources})
  kex_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} ${main} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    KEX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${data_dir}/data"
    KEX_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  # The locale and the sanitizer options are set by the test main itself.
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()
