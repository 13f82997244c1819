# The device simulator and the helpers of tests that talk to a device
# library through it. Test folders include this file and use
# kiptel_devsim_test(); it defines its targets once.
include_guard(GLOBAL)

set(KIPTEL_DEVSIM_DIR ${CMAKE_CURRENT_LIST_DIR})

# Object library: every handler file registers itself at start-up, so no
# object may be dropped by the linker.
file(GLOB KIPTEL_DEVSIM_SOURCES CONFIGURE_DEPENDS ${KIPTEL_DEVSIM_DIR}/*.cpp ${KIPTEL_DEVSIM_DIR}/handlers/*.cpp)
add_library(devsim OBJECT ${KIPTEL_DEVSIM_SOURCES})
target_include_directories(devsim PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
# (kiptel_zgpkg: the demo device's Zengin packages are made by the program's
# own package writer)
target_link_libraries(devsim PUBLIC kiptel_devcommon kiptel_platform kiptel_zgpkg ${CMAKE_DL_LIBS})

# Modem-line shim: preloaded into test programs, it gives the pty the DTR and
# DSR lines that a real serial port has.
add_library(kob_modem_shim SHARED ${KIPTEL_DEVSIM_DIR}/shim/modem_shim.c)
set_target_properties(kob_modem_shim PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(kob_modem_shim PRIVATE ${CMAKE_DL_LIBS})
# Built without sanitizers: it is preloaded into every program a test starts,
# and those programs carry no sanitizer runtime.
set_target_properties(kob_modem_shim PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra" LINK_OPTIONS "")
# (in the cache: the folder that includes this file first is not always the
# one that uses the path)
set(KIPTEL_MODEM_SHIM ${CMAKE_BINARY_DIR}/tests/libkob_modem_shim.so CACHE INTERNAL "")
target_compile_definitions(devsim PRIVATE KIPTEL_DEVSIM_SHIM="${KIPTEL_MODEM_SHIM}"
                                          KIPTEL_DEVSIM_STAGE="${KIPTEL_STAGE_DIR}")

# kiptel_devsim_test(<name> [WHOLE] SOURCES ... [LIBS ...] [LABELS ...] [ENV ...])
# A GoogleTest program with the simulator, the shim preloaded, the device
# waits that pace the protocol scaled down (KOB_TIME_SCALE=0.01), the
# time-outs left at their length (KOB_TIMEOUT_SCALE=1: a loaded machine that
# stalls the program or the simulator for a while does not end a call; a
# test that means to reach a time-out shortens it itself, ShortTimeouts in
# tests/devsim/testsupport.h) and both libraries built.
function(kiptel_devsim_test name)
  cmake_parse_arguments(A "WHOLE" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  set(whole)
  if(A_WHOLE)
    set(whole WHOLE)
  endif()
  # (a path, not a variable of the including folder: this file is read once)
  set(env "LD_PRELOAD=${CMAKE_BINARY_DIR}/tests/libkob_modem_shim.so" "KOB_TIME_SCALE=0.01" "KOB_TIMEOUT_SCALE=1" ${A_ENV})
  kiptel_add_gtest(${name} ${whole} SOURCES ${A_SOURCES} LIBS devsim ${A_LIBS} LABELS ${A_LABELS} ENV ${env})
  add_dependencies(${name} kob_modem_shim brevik tonmar)
endfunction()
