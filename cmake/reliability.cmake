# The reliability suite's helpers (scripts/reliability): a store writer for the
# kill -9 test, and the libFuzzer targets of the fuzz preset.
if(CF_SQLITE AND NOT EMSCRIPTEN)
  add_executable(store_writer tests/reliability/store_writer.cpp)
  target_link_libraries(store_writer PRIVATE cf_engine)
endif()
if(CF_TESTS)
  add_test(NAME app.outside_input COMMAND ${CMAKE_COMMAND} -DAPP=$<TARGET_FILE:critterfield>
    -P ${CMAKE_CURRENT_SOURCE_DIR}/tests/e2e/outside_input.cmake)
endif()

option(CF_FUZZ "Build the libFuzzer targets in fuzz/ (clang)" OFF)
if(CF_FUZZ)
  # Coverage for every library the targets reach; the targets add libFuzzer's main.
  foreach(lib ${CF_LIBRARIES})
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
  endforeach()
  file(GLOB CF_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  foreach(src ${CF_FUZZ_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE cf_content)
  endforeach()
endif()
