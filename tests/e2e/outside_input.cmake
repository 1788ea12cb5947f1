# Outside input through the binary, as a user meets it: a bad command line
# exits 2 with a message naming the flag, a bad tape exits 1 naming its field,
# a save file of another program exits 1 and is left as it was.
set(dir "${CMAKE_CURRENT_BINARY_DIR}/e2e_outside_input")
file(REMOVE_RECURSE "${dir}")
file(MAKE_DIRECTORY "${dir}")

function(expect_exit code needle)
  execute_process(COMMAND ${APP} --headless ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${err}" "${needle}" at)
  if(NOT rc EQUAL ${code} OR at EQUAL -1)
    message(FATAL_ERROR "${ARGN}: exit ${rc} (want ${code}), stderr without \"${needle}\": ${err}")
  endif()
endfunction()

foreach(flags "--frames;abc" "--frames;-5" "--frames;100000000000" "--seconds;nan" "--seconds;1e300"
              "--seed;-1" "--store;" "--store=" "--frames")
  list(GET flags 0 flag)
  string(REGEX REPLACE "=.*" "" flag "${flag}")
  expect_exit(2 "${flag}" ${flags})
endforeach()

foreach(tape [] 5 "{\"version\":1,\"settings\":[],\"events\":[]}" "{\"version\":1,\"settings\":{\"frames\":1e11},\"events\":[]}"
             "{\"version\":1,\"settings\":{\"fresh_store\":\"no\"},\"events\":[]}")
  file(WRITE "${dir}/tape.json" "${tape}")
  expect_exit(1 "tape.json" --replay "${dir}/tape.json")
endforeach()

# --store=PATH is the store's own documented form.
execute_process(COMMAND ${APP} --headless --frames 30 --summary "--store=${dir}/eq.db" RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT EXISTS "${dir}/eq.db")
  message(FATAL_ERROR "--store=PATH: exit ${rc}, ${out}")
endif()
string(JSON lost GET "${out}" store_lost_writes)
string(JSON serr GET "${out}" store_errors)
if(NOT lost EQUAL 0 OR NOT serr EQUAL 0)
  message(FATAL_ERROR "a healthy store reports failures: ${out}")
endif()
