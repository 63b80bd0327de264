# The game's pictures: every SVG in tools/pictures/svg becomes
# ${KM_GENERATED_ASSET_DIR}/Pictures/<name>.png at build time (target `pictures`).
find_program(KM_RSVG_CONVERT rsvg-convert)
if(NOT KM_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert not found: install librsvg2-bin (scripts/setup)")
endif()
file(GLOB KM_PICTURE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/pictures/svg/*.svg)
set(KM_PICTURE_OUTPUTS "")
foreach(svg ${KM_PICTURE_SOURCES})
  get_filename_component(name ${svg} NAME_WE)
  set(png ${KM_GENERATED_ASSET_DIR}/Pictures/${name}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KM_GENERATED_ASSET_DIR}/Pictures
    COMMAND ${KM_RSVG_CONVERT} --format=png -o ${png} ${svg}
    DEPENDS ${svg}
    COMMENT "Picture ${name}"
    VERBATIM)
  list(APPEND KM_PICTURE_OUTPUTS ${png})
endforeach()
add_custom_target(pictures ALL DEPENDS ${KM_PICTURE_OUTPUTS})
foreach(target kestrel-moto kestrel-tests kestrel-bench)
  if(TARGET ${target})
    add_dependencies(${target} pictures)
  endif()
endforeach()
