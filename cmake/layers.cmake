# The layering, checked twice:
#  - every header of a layer compiles with only what that layer sees (a header
#    no .cpp of its own folder includes would otherwise slip through), as part
#    of the ordinary build;
#  - ctest "layers.*": a probe that includes a header from a layer above fails
#    with the compiler's "No such file", and one that includes a header from
#    below compiles, so the check cannot pass because nothing is found at all.

foreach(lib IN LISTS CF_LIBRARIES)
  get_target_property(folders ${lib} CF_LAYER_FOLDER)
  set(headers "")
  foreach(folder IN LISTS folders)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
    list(APPEND headers ${found})
  endforeach()
  list(FILTER headers EXCLUDE REGEX "/backends/")
  list(SORT headers)
  list(JOIN folders ", " shown)
  set(text "// Generated: every header of ${shown}, seen as ${lib} sees it.\n")
  foreach(h IN LISTS headers)
    string(APPEND text "#include \"${h}\"\n")
  endforeach()
  file(CONFIGURE OUTPUT ${CF_LAYER_INCLUDE}/checks/${lib}_headers.cpp CONTENT "${text}")
  add_library(${lib}_headers OBJECT ${CF_LAYER_INCLUDE}/checks/${lib}_headers.cpp)
  target_link_libraries(${lib}_headers PRIVATE ${lib})
endforeach()

if(NOT CF_TESTS)
  return()
endif()

# cf_layer_probe(name target header SEEN|HIDDEN): compiles #include "header"
# with the include folders of target.
function(cf_layer_probe name target header expect)
  set(probe ${CF_LAYER_INCLUDE}/probes/${name}.cpp)
  file(CONFIGURE OUTPUT ${probe} CONTENT "#include \"${header}\"\n")
  add_test(NAME layers.${name}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only
      "-I$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,;-I>"
      ${probe}
    COMMAND_EXPAND_LISTS)
  if(expect STREQUAL "HIDDEN")
    string(REPLACE "." "\\." pattern "${header}")
    # g++ says "No such file or directory", clang "file not found".
    set_tests_properties(layers.${name} PROPERTIES
      PASS_REGULAR_EXPRESSION "${pattern}: No such file|'${pattern}' file not found")
  endif()
endfunction()

cf_layer_probe(core_sees_core cf_engine_core engine/core/world.h SEEN)
cf_layer_probe(core_cannot_see_resources cf_engine_core engine/resources/resources.h HIDDEN)
cf_layer_probe(core_cannot_see_render cf_engine_core engine/render/camera.h HIDDEN)
cf_layer_probe(physics_sees_core_ray cf_engine_physics engine/core/ray.h SEEN)
cf_layer_probe(physics_cannot_see_render cf_engine_physics engine/render/camera.h HIDDEN)
cf_layer_probe(storage_sees_platform cf_engine_storage engine/platform/web_page.h SEEN)
cf_layer_probe(platform_cannot_see_storage cf_engine_platform engine/storage/player_prefs.h HIDDEN)
cf_layer_probe(platform_cannot_see_render cf_engine_platform engine/render/render_module.h HIDDEN)
cf_layer_probe(ui_sees_input cf_engine_ui engine/input/input.h SEEN)
cf_layer_probe(ui_cannot_see_render cf_engine_ui engine/render/font.h HIDDEN)
cf_layer_probe(render_sees_ui cf_engine_render engine/ui/canvas.h SEEN)
cf_layer_probe(render_cannot_see_app cf_engine_render engine/app/app_loop.h HIDDEN)
cf_layer_probe(render_cannot_see_storage cf_engine_render engine/storage/player_prefs.h HIDDEN)
cf_layer_probe(app_sees_render cf_engine_app engine/render/render_module.h SEEN)
cf_layer_probe(app_cannot_see_game cf_engine_app game/flow/game.h HIDDEN)
cf_layer_probe(game_base_sees_storage cf_game_base engine/storage/player_prefs.h SEEN)
cf_layer_probe(game_base_cannot_see_services cf_game_base game/services/nv_manager.h HIDDEN)
cf_layer_probe(game_base_cannot_see_framework cf_game_base game/framework/nv_behaviour.h HIDDEN)
cf_layer_probe(services_see_game_base cf_game_services game/base/a_data_manager.h SEEN)
cf_layer_probe(services_cannot_see_framework cf_game_services game/framework/nv_behaviour.h HIDDEN)
cf_layer_probe(services_cannot_see_world cf_game_services game/world/player.h HIDDEN)
cf_layer_probe(services_cannot_see_render cf_game_services engine/render/camera.h HIDDEN)
cf_layer_probe(framework_sees_services cf_game_framework game/services/nv_manager.h SEEN)
cf_layer_probe(framework_sees_base_record cf_game_framework game/base/data_monster.h SEEN)
cf_layer_probe(framework_cannot_see_world cf_game_framework game/world/player.h HIDDEN)
cf_layer_probe(framework_cannot_see_monsters cf_game_framework game/monsters/monster.h HIDDEN)
cf_layer_probe(framework_cannot_see_battle cf_game_framework game/battle/menu_battle.h HIDDEN)
cf_layer_probe(framework_cannot_see_items cf_game_framework game/items/trader.h HIDDEN)
cf_layer_probe(framework_cannot_see_flow cf_game_framework game/flow/game.h HIDDEN)
cf_layer_probe(game_sees_framework cf_game game/framework/a_game.h SEEN)
cf_layer_probe(game_sees_services cf_game game/services/nv_manager.h SEEN)
cf_layer_probe(game_sees_engine cf_game engine/nav/nav_mesh_agent.h SEEN)
cf_layer_probe(game_cannot_see_ui cf_game game/ui/menu_inventory.h HIDDEN)
cf_layer_probe(world_cannot_see_flow cf_game game/flow/game.h HIDDEN)
cf_layer_probe(game_cannot_see_items cf_game game/items/trader.h HIDDEN)
cf_layer_probe(items_see_world cf_game_items game/world/pnj.h SEEN)
cf_layer_probe(items_cannot_see_flow cf_game_items game/flow/menus.h HIDDEN)
cf_layer_probe(flow_sees_items cf_game_flow game/items/ui_trade.h SEEN)
cf_layer_probe(game_cannot_see_flow_menus cf_game game/flow/menus.h HIDDEN)
cf_layer_probe(flow_sees_game cf_game_flow game/battle/menu_battle.h SEEN)
cf_layer_probe(flow_cannot_see_ui cf_game_flow game/ui/menu_inventory.h HIDDEN)
cf_layer_probe(flow_cannot_see_content cf_game_flow content/session.h HIDDEN)
cf_layer_probe(ui_cannot_see_flow cf_game_ui game/flow/menus.h HIDDEN)
cf_layer_probe(ui_sees_game cf_game_ui game/monsters/evolution_system.h SEEN)
cf_layer_probe(ui_cannot_see_content cf_game_ui content/session.h HIDDEN)
cf_layer_probe(game_cannot_see_app cf_game engine/app/app_loop.h HIDDEN)
cf_layer_probe(game_cannot_see_content cf_game content/session.h HIDDEN)
cf_layer_probe(content_sees_game cf_content game/flow/game.h SEEN)
