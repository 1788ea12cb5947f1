# Recast/Detour is the reference the navigation benchmark measures against.
# Only the benchmark links it; the game and its tests never do.
if(TARGET nav_bench)
  find_path(CF_DETOUR_INCLUDE DetourNavMesh.h PATH_SUFFIXES recastnavigation)
  find_library(CF_DETOUR_LIB Detour)
  find_library(CF_DETOUR_CROWD_LIB DetourCrowd)
  if(CF_DETOUR_INCLUDE AND CF_DETOUR_LIB AND CF_DETOUR_CROWD_LIB)
    target_include_directories(nav_bench SYSTEM PRIVATE ${CF_DETOUR_INCLUDE})
    target_link_libraries(nav_bench PRIVATE ${CF_DETOUR_CROWD_LIB} ${CF_DETOUR_LIB})
    # The benchmark says which Detour it measured: Debian's, as packaged.
    execute_process(COMMAND dpkg-query -W -f=\${Version} librecast-dev OUTPUT_VARIABLE _detour_version
                    ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(_detour_version)
      target_compile_definitions(nav_bench PRIVATE "CF_DETOUR_VERSION=\"${_detour_version}\"")
    endif()
  else()
    message(WARNING "librecast-dev not found: nav_bench is not built")
    set_target_properties(nav_bench PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endif()
