# The browser build (emscripten 3.1.6, preset "web"). This file plays three parts:
#  1. as CMAKE_PROJECT_INCLUDE (right after project(), before any target): a
#     build-local include folder with only the header-only libraries the web
#     build needs (never /usr/include), a package config for nlohmann_json
#     pointing there, and exceptions switched on for every target;
#  2. as one of the cmake/*.cmake files included at the end: the GLES3
#     renderer, the browser platform and the localStorage store, link options,
#     and the page shell copied next to each web app;
#  3. as a script (cmake -P) run after linking: stamps the service worker with
#     a hash of the build so browsers fetch the new files.

# ---- 3. Service worker stamp --------------------------------------------------
if(CMAKE_SCRIPT_MODE_FILE)
  # Inputs: SW_IN, SW_OUT, APP, FILES (|-separated built files to hash).
  string(REPLACE "|" ";" _files "${FILES}")
  set(_hash_input "")
  foreach(f IN LISTS _files)
    if(EXISTS "${f}")
      file(SHA256 "${f}" _h)
      string(APPEND _hash_input ${_h})
    endif()
  endforeach()
  string(SHA256 _stamp "${_hash_input}")
  string(SUBSTRING ${_stamp} 0 12 CF_WEB_STAMP)
  set(CF_WEB_APP ${APP})
  configure_file(${SW_IN} ${SW_OUT} @ONLY)
  return()
endif()

if(NOT EMSCRIPTEN)
  return()
endif()

# ---- 1. Before the targets ------------------------------------------------------
if(NOT TARGET cf_engine)
  set(CF_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include CACHE INTERNAL "header-only libraries for the web build")
  file(MAKE_DIRECTORY ${CF_WEB_INCLUDE})
  foreach(lib nlohmann stb)
    if(NOT EXISTS /usr/include/${lib})
      message(FATAL_ERROR "/usr/include/${lib} is missing: install nlohmann-json3-dev and libstb-dev")
    endif()
    if(NOT EXISTS ${CF_WEB_INCLUDE}/${lib})
      file(CREATE_LINK /usr/include/${lib} ${CF_WEB_INCLUDE}/${lib} SYMBOLIC)
    endif()
  endforeach()
  # find_package(nlohmann_json) must find this, not the system config that
  # names /usr/include.
  set(_cfg ${CMAKE_BINARY_DIR}/web-deps/nlohmann_json)
  file(MAKE_DIRECTORY ${_cfg})
  file(WRITE ${_cfg}/nlohmann_jsonConfig.cmake
       "if(NOT TARGET nlohmann_json::nlohmann_json)\n"
       "  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)\n"
       "  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES \"${CF_WEB_INCLUDE}\" INTERFACE_INCLUDE_DIRECTORIES \"${CF_WEB_INCLUDE}\")\n"
       "endif()\n")
  file(WRITE ${_cfg}/nlohmann_jsonConfigVersion.cmake
       "set(PACKAGE_VERSION 3.11.2)\n"
       "if(PACKAGE_FIND_VERSION_MAJOR EQUAL 3)\n  set(PACKAGE_VERSION_COMPATIBLE TRUE)\nendif()\n")
  set(nlohmann_json_DIR ${_cfg} CACHE PATH "nlohmann_json config for the web build" FORCE)
  # The engine catches exceptions around callbacks: they must be catchable.
  add_compile_options(-fexceptions)
  add_link_options(-fexceptions)
  # <experimental/coroutine> is the only coroutine header of this libc++ (see engine/core/coro.h).
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
  # -Oz rather than -O3: clang 14 crashes splitting some coroutines at -O2/-O3
  # (a co_await in both arms of an if), and the download is smaller. Link-time
  # optimisation drops and merges code across the libraries: the compressed
  # module is 40 KB smaller than -Os alone (461 -> 421 KB).
  set(CF_WEB_OPT_FLAGS "-Oz -flto" CACHE STRING "optimisation flags of the web release build")
  foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS_RELEASE "${CF_WEB_OPT_FLAGS} -DNDEBUG" CACHE STRING "web release flags" FORCE)
  endforeach()
  set(CMAKE_EXE_LINKER_FLAGS_RELEASE "${CF_WEB_OPT_FLAGS}" CACHE STRING "web release link flags" FORCE)
  return()
endif()

# ---- 2. After the targets -------------------------------------------------------
file(GLOB CF_WEB_RENDER_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/engine/render/backends/gles3/*.cpp)
file(GLOB CF_WEB_APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/engine/app/backends/web/*.cpp)
file(GLOB CF_WEB_STORAGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/engine/storage/backends/web/*.cpp)
target_sources(cf_engine_render PRIVATE ${CF_WEB_RENDER_SOURCES})
target_sources(cf_engine_app PRIVATE ${CF_WEB_APP_SOURCES})
target_sources(cf_engine_storage PRIVATE ${CF_WEB_STORAGE_SOURCES})
target_include_directories(cf_engine_core SYSTEM PUBLIC ${CF_WEB_INCLUDE})
target_compile_definitions(cf_engine_storage PUBLIC CF_HAVE_LOCAL_STORAGE=1)

# Fonts go into the preloaded data file; a subset (Latin-1 and common
# punctuation) keeps the download small when fonttools is installed.
set(CF_WEB_FONTS ${CMAKE_BINARY_DIR}/web-fonts)
file(MAKE_DIRECTORY ${CF_WEB_FONTS})
find_program(CF_PYFTSUBSET pyftsubset)
# Latin-1 and the three French letters beyond it (Œ œ Ÿ): the game's texts are English and French.
set(CF_FONT_UNICODES "U+0020-007E,U+00A0-00FF,U+0152-0153,U+0178,U+2013-2014,U+2018-201E,U+2022,U+2026,U+20AC,U+2122,U+2190-2193,U+2605,U+2665,U+2713")
set(CF_WEB_FONT_FILES "")
foreach(face DejaVuSans DejaVuSans-Bold)
  set(src /usr/share/fonts/truetype/dejavu/${face}.ttf)
  set(dst ${CF_WEB_FONTS}/${face}.ttf)
  if(NOT EXISTS ${src})
    message(FATAL_ERROR "${src} is missing: install fonts-dejavu-core")
  endif()
  if(CF_PYFTSUBSET)
    add_custom_command(OUTPUT ${dst}
      # Only what stb_truetype reads: outlines, metrics and kerning (GPOS); not
      # the maths, substitution or glyph-class tables, nor long names.
      COMMAND ${CF_PYFTSUBSET} ${src} --unicodes=${CF_FONT_UNICODES} --layout-features=kern --no-hinting
              --desubroutinize --drop-tables+=MATH,GSUB,GDEF --name-IDs=0,1,2 --output-file=${dst}
      DEPENDS ${src} COMMENT "Subsetting ${face}" VERBATIM)
  else()
    message(STATUS "pyftsubset not found (Debian package fonttools): the web build ships the full DejaVu fonts")
    add_custom_command(OUTPUT ${dst} COMMAND ${CMAKE_COMMAND} -E copy ${src} ${dst} DEPENDS ${src} VERBATIM)
  endif()
  list(APPEND CF_WEB_FONT_FILES ${dst})
endforeach()
add_custom_target(cf_web_fonts DEPENDS ${CF_WEB_FONT_FILES})

find_package(Python3 COMPONENTS Interpreter)

# Link options of a web app: the browser's GLFW, WebGL2 and OpenAL, the fonts
# in its data file, and the debug query.
function(cf_web_app target)
  add_dependencies(${target} cf_web_fonts)
  target_link_options(${target} PRIVATE
    -sUSE_GLFW=3 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -lopenal
    # Start small and grow: the game has a few MB allocated at its first frame.
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=16MB -sENVIRONMENT=web
    "-sEXPORTED_FUNCTIONS=_main,_malloc,_free,_cf_debug_json"
    "-sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString"
    --preload-file ${CF_WEB_FONTS}@/fonts)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CF_WEB_FONT_FILES})
  # Short local names in the loader script (see cmake/shrink_js.js).
  find_program(CF_NODE node)
  set(_terser ${EMSCRIPTEN_ROOT_PATH}/third_party/terser/terser.js)
  if(CF_NODE AND EXISTS ${_terser})
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
              ${CF_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/shrink_js.js ${_terser} $<TARGET_FILE:${target}>
      VERBATIM)
  endif()
endfunction()

if(TARGET critterfield)
  cf_web_app(critterfield)
endif()
if(TARGET render_demo)
  cf_web_app(render_demo)
endif()

# The page shell next to the apps (target web_site, part of all): index.html,
# the manifest, the icons, and the service worker stamped with a hash of the
# game's files. Each is rebuilt when its source changes, not only on a relink.
# Only the game is installable and cached for offline play; other apps (the
# render demo) open as index.html?app=NAME.
set(_web ${CMAKE_CURRENT_SOURCE_DIR}/web)
set(_out ${CMAKE_BINARY_DIR})
set(_site_files "")
find_program(CF_NODE node)
if(CF_NODE)
  # The page ships without its developer comments.
  add_custom_command(OUTPUT ${_out}/index.html
                     COMMAND ${CF_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/strip_page.js ${_web}/index.html ${_out}/index.html
                     DEPENDS ${_web}/index.html ${CMAKE_CURRENT_SOURCE_DIR}/cmake/strip_page.js VERBATIM)
  list(APPEND _site_files ${_out}/index.html)
  set(_copied manifest.webmanifest icon.svg privacy.html)
else()
  set(_copied index.html manifest.webmanifest icon.svg privacy.html)
endif()
foreach(f ${_copied})
  add_custom_command(OUTPUT ${_out}/${f} COMMAND ${CMAKE_COMMAND} -E copy ${_web}/${f} ${_out}/${f}
                     DEPENDS ${_web}/${f} VERBATIM)
  list(APPEND _site_files ${_out}/${f})
endforeach()
if(Python3_Interpreter_FOUND)
  add_custom_command(OUTPUT ${_out}/icon-192.png ${_out}/icon-512.png
                     COMMAND ${Python3_EXECUTABLE} ${_web}/make_icons.py ${_out}
                     DEPENDS ${_web}/make_icons.py VERBATIM)
  list(APPEND _site_files ${_out}/icon-192.png ${_out}/icon-512.png)
endif()
if(TARGET critterfield)
  add_custom_command(OUTPUT ${_out}/sw.js
    COMMAND ${CMAKE_COMMAND} -DSW_IN=${_web}/sw.js -DSW_OUT=${_out}/sw.js -DAPP=critterfield
            "-DFILES=${_out}/critterfield.js|${_out}/critterfield.wasm|${_out}/critterfield.data|${_web}/index.html"
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/web.cmake
    DEPENDS ${_web}/sw.js ${_web}/index.html critterfield ${CMAKE_CURRENT_SOURCE_DIR}/cmake/web.cmake VERBATIM)
  list(APPEND _site_files ${_out}/sw.js)
endif()
# Each text-like file of the site also as FILE.br and FILE.gz beside it, for
# servers that send a stored encoding (scripts/web serve does); the PNG icons
# are compressed already.
find_program(CF_NODE node)
set(_compressed "")
if(CF_NODE)
  foreach(f critterfield.js critterfield.wasm critterfield.data index.html manifest.webmanifest icon.svg sw.js)
    if(f MATCHES "^critterfield" AND NOT TARGET critterfield)
      continue()
    endif()
    add_custom_command(OUTPUT ${_out}/${f}.br ${_out}/${f}.gz
      COMMAND ${CF_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/precompress.js ${_out}/${f}
      DEPENDS ${_out}/${f} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/precompress.js VERBATIM)
    list(APPEND _compressed ${_out}/${f}.br ${_out}/${f}.gz)
  endforeach()
endif()
add_custom_target(web_site ALL DEPENDS ${_site_files} ${_compressed})
if(TARGET critterfield)
  add_dependencies(web_site critterfield)
endif()
