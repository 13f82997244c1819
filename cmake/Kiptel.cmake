# Shared build settings and helpers for every target of the project.

add_compile_options(-Wall -Wextra -Wshadow)

# Debug sections written compressed: each of the hundred-odd test programs
# carries the debug information of the libraries it links, several
# gigabytes in all uncompressed. Debuggers read them as they are.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS -gz)
set(CMAKE_REQUIRED_LINK_OPTIONS -gz)
check_cxx_source_compiles("int main() { return 0; }" KIPTEL_HAS_GZ)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(KIPTEL_HAS_GZ)
  add_compile_options(-gz)
  add_link_options(-gz)
endif()

if(KIPTEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(KIPTEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KIPTEL_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  # Optimised as the sanitizers advise for speed (their checks stay): an
  # unoptimised fuzzer runs a fraction of the inputs.
  add_compile_options(-fsanitize=fuzzer-no-link -O1)
endif()

# kiptel_add_gtest(<name> [WHOLE] SOURCES ... [LIBS ...] [LABELS ...] [ENV ...])
# One GoogleTest executable; every test case becomes its own ctest entry so
# that ctest -j spreads them over the cores. Tests must be parallel-safe:
# ephemeral ports, private temp folders. WHOLE adds the entry <name>.whole,
# every case of the program twice over in one process: a fixture that leaves
# a port open, a variable set or a program-wide value changed fails a later
# case there (each entry of its own runs in a fresh process and never sees it).
include(GoogleTest)
find_package(GTest REQUIRED)
function(kiptel_add_gtest name)
  cmake_parse_arguments(A "WHOLE" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # The libraries the program opens beside itself by name (the print
  # support) are found in the stage folder.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                        BUILD_RPATH ${KIPTEL_STAGE_DIR})
  # The environment travels through a launcher: a list given to
  # gtest_discover_tests as a test property would be split at its semicolons.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_COMMAND};-E;env;TZ=UTC;KIPTEL_STAGE_DIR=${KIPTEL_STAGE_DIR};KIPTEL_SOURCE_DIR=${CMAKE_SOURCE_DIR};${A_ENV}")
  set(props)
  if(A_LABELS)
    set(props PROPERTIES LABELS "${A_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${props})
  if(A_WHOLE)
    add_test(NAME ${name}.whole COMMAND ${name} --gtest_repeat=2)
    if(A_LABELS)
      set_tests_properties(${name}.whole PROPERTIES LABELS "${A_LABELS}")
    endif()
  endif()
endfunction()

# kiptel_add_fuzzer(<name> SOURCES ... [LIBS ...] [RUNS n] [MAX_LEN bytes])
# A libFuzzer target, built only with KIPTEL_FUZZ; ctest runs it for a bounded
# number of inputs (label "fuzz"), starting from tests/fuzz/corpus/<name> if present.
# MAX_LEN bounds the inputs (seeds are cut to it) for a reader whose cost grows
# with the whole text. The options besides the run's bounds are also written
# to fuzz/<name>.options for scripts/fuzz-rate.sh.
function(kiptel_add_fuzzer name)
  cmake_parse_arguments(A "" "RUNS;MAX_LEN" "SOURCES;LIBS" ${ARGN})
  if(NOT KIPTEL_FUZZ)
    return()
  endif()
  if(NOT A_RUNS)
    set(A_RUNS 20000)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set(options)
  if(A_MAX_LEN)
    list(APPEND options -max_len=${A_MAX_LEN})
  endif()
  string(JOIN " " options_text ${options})
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz/${name}.options "${options_text}\n")
  set(corpus ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
  set(args -runs=${A_RUNS} -seed=1 -max_total_time=120 -rss_limit_mb=2048 ${options})
  if(EXISTS ${corpus})
    # Work on a copy so that a run never writes into the source tree.
    add_test(NAME fuzz_${name}
             COMMAND sh -c "rm -rf \"$0\" && mkdir -p \"$0\" && cp -r \"$1\"/. \"$0\"/ && \"$2\" $3 \"$0\""
                     ${CMAKE_BINARY_DIR}/fuzz/corpus-${name} ${corpus} $<TARGET_FILE:${name}> "${args}")
  else()
    add_test(NAME fuzz_${name} COMMAND ${name} ${args})
  endif()
  set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()

# kiptel_hide_symbols(<target> <version-script>)
# A shared library exports exactly the names of its version script.
function(kiptel_hide_symbols target script)
  set_target_properties(${target} PROPERTIES C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden
                        VISIBILITY_INLINES_HIDDEN ON LINK_DEPENDS ${script})
  target_link_options(${target} PRIVATE -Wl,--version-script=${script})
  if(NOT KIPTEL_SANITIZE AND NOT KIPTEL_FUZZ)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt.
function(kiptel_add_subfolders)
  file(GLOB children CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# kiptel_add_library(<name> [QT] [FOLDERS <subfolder>...] [EXCLUDE <file>...]
#                    [PUBLIC <lib>...] [PRIVATE <lib>...])
# One static library of the application from every .cpp of the calling folder
# (and of the named subfolders). Includes are written from the source root
# ("app/services/appstate.h"). QT runs moc over the folder's headers. PUBLIC
# names what the library's headers include, PRIVATE what only its sources do.
function(kiptel_add_library name)
  cmake_parse_arguments(A "QT" "" "FOLDERS;EXCLUDE;PUBLIC;PRIVATE" ${ARGN})
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(f ${A_FOLDERS})
    list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  set(globs)
  foreach(d ${dirs})
    list(APPEND globs ${d}/*.cpp)
    if(A_QT)
      list(APPEND globs ${d}/*.h)
    endif()
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  foreach(f ${A_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC} PRIVATE ${A_PRIVATE})
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
endfunction()
