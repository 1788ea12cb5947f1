# Half an hour of the bot on seed 1 with the game's checks: it beats trainers
# along the way and wins at least one champion's badge.
execute_process(COMMAND ${APP} --headless --autoplay --check --seed 1 --seconds 1800 --summary --store :memory:
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the run failed (${rc}): ${err}")
endif()
string(JSON trainers GET "${out}" trainers_beaten)
string(JSON champions GET "${out}" champions_beaten)
string(JSON badges GET "${out}" badges)
string(JSON errors GET "${out}" errors)
if(trainers LESS 4 OR badges LESS 1 OR champions LESS 1 OR NOT errors EQUAL 0)
  message(FATAL_ERROR "too few trainers or badges: ${out}")
endif()
message(STATUS "${trainers} trainers beaten (${champions} champions), ${badges} badges")
