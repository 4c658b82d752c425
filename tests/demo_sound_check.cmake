# Runs the demo headless with SDL's disk audio driver and checks that it played
# something and reported no error. Arguments: ENGINE, GAME_BIN, OUTPUT.
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${ENGINE}
    WORKING_DIRECTORY ${GAME_BIN}
    RESULT_VARIABLE status
    ERROR_VARIABLE errors
    TIMEOUT 60)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the demo ended with ${status}: ${errors}")
endif()
if(errors MATCHES "LUA error|did not open|did not close")
    message(FATAL_ERROR "the demo reported: ${errors}")
endif()
if(NOT EXISTS ${OUTPUT})
    message(FATAL_ERROR "the demo wrote no sound into ${OUTPUT}")
endif()
# Half a second of 16-bit stereo at 44100 Hz from the start: the music begins at once.
file(READ ${OUTPUT} heard LIMIT 88200 HEX)
string(LENGTH "${heard}" length)
if(length LESS 176400)
    message(FATAL_ERROR "the demo played less than half a second of sound")
endif()
string(REGEX REPLACE "0" "" loud "${heard}")
string(LENGTH "${loud}" loudDigits)
if(loudDigits LESS 50000)
    message(FATAL_ERROR "the demo's first half second is (nearly) silent")
endif()
