# Run after each build of a Qt Test program: asks the program for its test functions (-functions) and
# writes one CTest test per function, named PREFIX.function, that runs the program on that function
# alone on the offscreen platform. A data-driven function is one test with all its rows.
#
#   cmake -D PROGRAM=... -D PREFIX=... -D WORKING_DIRECTORY=... -D OUT=... [-D EMULATOR=...] -P qt_test_slots.cmake
#
# EMULATOR runs a cross-built program (wine for the Windows build), both here and in the tests.

set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND ${EMULATOR} ${PROGRAM} -functions
                WORKING_DIRECTORY ${WORKING_DIRECTORY}
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status
                TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} -functions failed (${status}):\n${listing}${errors}")
endif()

# A Windows program ends its lines with CR LF.
string(REPLACE "\r" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(runner "")
if(EMULATOR)
  set(runner "[==[${EMULATOR}]==] ")
endif()
set(tests "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$")
    set(name "${PREFIX}.${CMAKE_MATCH_1}")
    string(APPEND tests
           "add_test([==[${name}]==] ${runner}[==[${PROGRAM}]==] [==[${CMAKE_MATCH_1}]==])\n"
           "set_tests_properties([==[${name}]==] PROPERTIES\n"
           "  WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]\n"
           "  ENVIRONMENT QT_QPA_PLATFORM=offscreen\n"
           "  SKIP_REGULAR_EXPRESSION [==[\nSKIP   : ]==])\n")
  endif()
endforeach()
if(tests STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} -functions listed no test function:\n${listing}${errors}")
endif()
file(WRITE ${OUT} "${tests}")
