# The plugin's layers, lowest first, each one static library that sees only
# its own folder and the folders of the layers it links:
#
#   quillory_host        host/        the port: what the plugin imports, and rules on its records
#   quillory_ground      core/        state records, number rules, the frame value
#   quillory_maptexture  maptexture/  reading the map and painting the floor texture
#   quillory_view        view/        the floor, the sky and the view's textures
#   quillory_sprites     sprites/     the sprite list, sprite images, the sprite pass
#   quillory_face        plugin/      callbacks, commands, reset, the frame composer
#
# A source includes headers as "folder/file.h". A layer's include path holds
# one directory per folder it may use, each with a link to that folder only,
# so an include of a folder the layer does not link fails to compile.
function(quillory_layer target folder)
  cmake_parse_arguments(PARSE_ARGV 2 layer "" "" "SOURCES;USES")
  set(view ${CMAKE_BINARY_DIR}/layers/${folder})
  if(NOT EXISTS ${view}/${folder})
    file(MAKE_DIRECTORY ${view})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
  endif()
  add_library(${target} STATIC ${layer_SOURCES})
  target_include_directories(${target} PUBLIC ${view})
  target_link_libraries(${target} PUBLIC ${layer_USES})
  quillory_strict(${target})
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_compile_definitions(${target} PUBLIC QUILLORY_BUILDING_PLUGIN=1)
endfunction()
