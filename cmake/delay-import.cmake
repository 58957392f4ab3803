# Makes a delay-load import library from a mingw-w64 import library: the same functions, but the DLL is
# loaded on the first call of one of them instead of at the program's start. The list of functions is
# read from the import library itself; dlltool writes the delay-load thunks.
#   cmake -DNM=... -DDLLTOOL=... -DIMPORT_LIB=.../libole32.a -DOUT=.../libole32_delayed.a -P delay-import.cmake
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${DLLTOOL} --identify ${IMPORT_LIB} OUTPUT_VARIABLE dll RESULT_VARIABLE status
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR NOT dll)
  message(FATAL_ERROR "${IMPORT_LIB}: dlltool names no DLL")
endif()
string(REGEX REPLACE "[\r\n].*" "" dll "${dll}")
execute_process(COMMAND ${NM} ${IMPORT_LIB} OUTPUT_VARIABLE symbols RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${IMPORT_LIB}: nm failed")
endif()
# "__imp_Name": the import slots of the functions (64-bit names carry no decoration).
string(REGEX MATCHALL "[ \t]I __imp_[^\r\n]+" slots "${symbols}")
set(names "")
foreach(slot IN LISTS slots)
  string(REGEX REPLACE "^[ \t]I __imp_" "" name "${slot}")
  list(APPEND names ${name})
endforeach()
list(REMOVE_DUPLICATES names)
list(JOIN names "\n  " exports)
set(def "LIBRARY ${dll}\nEXPORTS\n  ${exports}\n")
file(WRITE ${OUT}.def "${def}")
execute_process(COMMAND ${DLLTOOL} --input-def ${OUT}.def --output-delaylib ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dlltool could not make ${OUT}")
endif()
