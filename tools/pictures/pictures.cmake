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
# Pictures that must come as JPEGs, made from their PNGs by a small tool of our own (SDL2_image's
# encoder). The tool runs outside any sanitizer's leak check: SDL's own set-up is not ours.
add_executable(km-png-to-jpeg ${CMAKE_SOURCE_DIR}/tools/pictures/png_to_jpeg.cpp)
target_link_libraries(km-png-to-jpeg PRIVATE SDL2::SDL2 SDL2_image::SDL2_image)
foreach(name ad_photo)
  set(png ${KM_GENERATED_ASSET_DIR}/Pictures/${name}.png)
  set(jpg ${KM_GENERATED_ASSET_DIR}/Pictures/${name}.jpg)
  add_custom_command(OUTPUT ${jpg}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:km-png-to-jpeg> ${png} ${jpg} 85
    DEPENDS ${png} km-png-to-jpeg
    COMMENT "Picture ${name} as a JPEG"
    VERBATIM)
  list(APPEND KM_PICTURE_OUTPUTS ${jpg})
endforeach()
add_custom_target(pictures ALL DEPENDS ${KM_PICTURE_OUTPUTS})
foreach(target kestrel-moto kestrel-tests kestrel-bench)
  if(TARGET ${target})
    add_dependencies(${target} pictures)
  endif()
endforeach()
