# The bot plays a recorded run long enough to fight; its replay must end in the
# same state hash with the same fights.
set(tape "${CMAKE_CURRENT_BINARY_DIR}/e2e_bot_tape.json")
execute_process(COMMAND ${APP} --headless --autoplay --check --seconds ${SECONDS} --seed 11 --summary
                        --store :memory: --record ${tape}
                RESULT_VARIABLE rc OUTPUT_VARIABLE rec ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "recorded run failed (${rc}): ${err}")
endif()
execute_process(COMMAND ${APP} --headless --replay ${tape} --summary
                RESULT_VARIABLE rc OUTPUT_VARIABLE rep ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "replay failed (${rc}): ${err}")
endif()
string(JSON state GET "${rec}" state)
string(JSON won GET "${rec}" battles_won)
if(NOT state STREQUAL "Playing" OR won LESS 1)
  message(FATAL_ERROR "the bot did not get to play and win a fight: ${rec}")
endif()
foreach(key state_hash frames battles_started battles_won battles_lost maps_visited top_level trainers_beaten badges)
  string(JSON a GET "${rec}" ${key})
  string(JSON b GET "${rep}" ${key})
  if(NOT a STREQUAL b)
    message(FATAL_ERROR "replay diverged on ${key} (${a} / ${b}):\n  recorded ${rec}\n  replayed ${rep}")
  endif()
endforeach()
string(JSON h GET "${rec}" state_hash)
message(STATUS "record and replay agree after ${won} won fights: ${h}")
