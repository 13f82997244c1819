# The libraries the program opens at their first use (platform/lazylib.h)
# instead of linking them: libcrypto, libzip and libsqlite3 serve a few
# commands only, and every library mapped at start costs the start its
# relocation. Each is found as a linked library would be; its headers stay
# on the include path, and its SONAME, read from the library file here, is
# the name the code opens:
#   KIPTEL_LIBCRYPTO_SONAME, KIPTEL_LIBZIP_SONAME, KIPTEL_SQLITE_SONAME
# Found here, at the top, so that the tests that use a library directly for
# their own fixtures see its imported target too.

find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
find_package(SQLite3 REQUIRED)

# kiptel_soname(<var> <library file>...)
# The SONAME of the first shared library file of the list (objdump -p).
function(kiptel_soname var)
  set(file)
  foreach(candidate ${ARGN})
    if(candidate MATCHES "\\.so(\\.|$)" AND EXISTS "${candidate}")
      set(file "${candidate}")
      break()
    endif()
  endforeach()
  if(NOT file)
    message(FATAL_ERROR "${var}: no shared library file among \"${ARGN}\"")
  endif()
  if(NOT CMAKE_OBJDUMP)
    message(FATAL_ERROR "${var}: objdump is needed to read the SONAME of ${file}")
  endif()
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${file}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  string(REGEX MATCH "\n[ \t]*SONAME[ \t]+([^ \t\r\n]+)" found "${out}")
  if(NOT rc EQUAL 0 OR NOT found)
    message(FATAL_ERROR "${var}: ${file} names no SONAME (objdump -p: ${rc} ${err})")
  endif()
  set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  message(STATUS "${var}: ${CMAKE_MATCH_1} (${file})")
endfunction()

kiptel_soname(KIPTEL_LIBCRYPTO_SONAME ${OPENSSL_CRYPTO_LIBRARY})
kiptel_soname(KIPTEL_LIBZIP_SONAME ${LIBZIP_LINK_LIBRARIES})
kiptel_soname(KIPTEL_SQLITE_SONAME ${SQLite3_LIBRARIES})
