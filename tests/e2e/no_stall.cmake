# Runs that once stood still: seed 2 froze on the forest map (a potion aim
# held through a fight's end kept the stick's finger), seed 1 wandered the
# snowfield with nothing in sight. Each must keep moving and fighting.
foreach(seed 1 2)
  execute_process(COMMAND ${APP} --headless --autoplay --bot expert --ads house --seed ${seed} --seconds 600 --summary
                          --store :memory:
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "seed ${seed}: the run failed (${rc}): ${err}")
  endif()
  string(JSON still GET "${out}" longest_still seconds)
  string(JSON idle GET "${out}" longest_without_fight_seconds)
  string(JSON maps LENGTH "${out}" maps_visited)
  if(still GREATER 60 OR idle GREATER 90 OR maps LESS 4)
    message(FATAL_ERROR "seed ${seed} stalled: still ${still} s, ${idle} s without a fight, ${maps} maps: ${out}")
  endif()
  message(STATUS "seed ${seed}: still at most ${still} s, ${idle} s without a fight, ${maps} maps")
endforeach()
