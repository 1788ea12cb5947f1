# Render and platform backends: the GLES3 renderer and the GLFW window for the
# native desktop build (CF_WINDOW). The browser build adds its own in web.cmake.
# Headless builds link neither GL nor GLFW.

if(CF_WINDOW AND NOT EMSCRIPTEN)
  find_package(glfw3 3.3 REQUIRED)
  find_library(CF_GLESV2_LIBRARY NAMES GLESv2 REQUIRED)
  find_path(CF_GLES3_INCLUDE_DIR GLES3/gl3.h REQUIRED)
  find_path(CF_STB_INCLUDE_DIR stb/stb_truetype.h REQUIRED)
  file(GLOB CF_GLES3_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/engine/render/backends/gles3/*.cpp)
  file(GLOB CF_GLFW_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/engine/app/backends/glfw/*.cpp)
  target_sources(cf_engine_render PRIVATE ${CF_GLES3_SOURCES})
  target_include_directories(cf_engine_render PRIVATE ${CF_GLES3_INCLUDE_DIR} ${CF_STB_INCLUDE_DIR})
  target_link_libraries(cf_engine_render PUBLIC ${CF_GLESV2_LIBRARY})
  target_sources(cf_engine_app PRIVATE ${CF_GLFW_SOURCES})
  target_include_directories(cf_engine_app PRIVATE ${CF_GLES3_INCLUDE_DIR})
  target_link_libraries(cf_engine_app PUBLIC glfw)
  target_compile_definitions(cf_engine_app PUBLIC CF_HAVE_WINDOW=1)
endif()

# A small scene that shows every part of the renderer (and runs headless too).
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/apps/render_demo/main.cpp)
  add_executable(render_demo ${CMAKE_CURRENT_SOURCE_DIR}/apps/render_demo/main.cpp)
  target_link_libraries(render_demo PRIVATE cf_engine)
endif()
