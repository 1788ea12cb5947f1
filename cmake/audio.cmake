# The OpenAL sound backend: libopenal natively (CF_AUDIO), emscripten's own
# OpenAL in the browser. Headless builds leave it out and play silence.

if(NOT TARGET cf_engine)
  return()
endif()

if(CF_AUDIO OR EMSCRIPTEN)
  file(GLOB CF_OPENAL_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/engine/audio/backends/openal/*.cpp)
  target_sources(cf_engine_audio PRIVATE ${CF_OPENAL_SOURCES})
  if(EMSCRIPTEN)
    target_link_options(cf_engine_audio INTERFACE -lopenal)
  else()
    find_package(OpenAL REQUIRED)
    target_link_libraries(cf_engine_audio PUBLIC OpenAL::OpenAL)
  endif()
  target_compile_definitions(cf_engine_audio PUBLIC CF_HAVE_OPENAL=1)
endif()
