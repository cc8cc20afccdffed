# The browser build: the libraries' targets from the prefix that tools/web-libs.sh built
# from Debian's source packages, under the same names the desktop build finds them by.
if(NOT ARCFLIP_WEB_PREFIX OR NOT EXISTS "${ARCFLIP_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "ARCFLIP_WEB_PREFIX must name the prefix tools/web-libs.sh prints")
endif()
set(P "${ARCFLIP_WEB_PREFIX}")

function(arcflip_web_lib target)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()
arcflip_web_lib(SDL2::SDL2 "${P}/lib/libSDL2.a")
arcflip_web_lib(SDL2_ttf::SDL2_ttf "${P}/lib/libSDL2_ttf.a;${P}/lib/libfreetype.a;SDL2::SDL2")
arcflip_web_lib(SDL2_image::SDL2_image "${P}/lib/libSDL2_image.a;SDL2::SDL2")
arcflip_web_lib(box2d::box2d "${P}/lib/libbox2d.a")
# Emscripten's own OpenAL, over Web Audio.
arcflip_web_lib(OpenAL::OpenAL "-lopenal")
arcflip_web_lib(SQLite::SQLite3 "${P}/lib/libsqlite3.a")
arcflip_web_lib(fmt::fmt "${P}/lib/libfmt.a")
arcflip_web_lib(PkgConfig::UTF8PROC "${P}/lib/libutf8proc.a")
# Ordinary (not system) include folders: they must come before emscripten's own SDL 1
# headers, which its sysroot puts on every compile line.
include_directories(BEFORE "${P}/include/SDL2" "${P}/include")
# libc++ 13 lacks the standard coroutine header.
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/web/compat")
add_compile_definitions(UTF8PROC_STATIC)
# clang 14 takes a coroutine that loops around its waits for one that calls itself.
add_compile_options(-Wno-infinite-recursion)
# Exceptions stay on as on the desktop (number parsing and options catch them).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The page's files: arcflip.js, arcflip.wasm and arcflip.data (the font), beside web/'s page.
function(arcflip_web_page target)
  set(font /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/web")
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sFETCH=1
    -sENVIRONMENT=web -sEXIT_RUNTIME=0
    -sEXPORTED_FUNCTIONS=_main,_arcflip_page_hidden,_arcflip_scene,_arcflip_ui_point
    -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,ENV,ccall,addRunDependency,removeRunDependency
    -lidbfs.js
    "--preload-file=${font}@${font}"
    "--pre-js=${CMAKE_SOURCE_DIR}/web/pre.js")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/pre.js")
  set(page_files)
  # The page's icon is the game's own.
  foreach(pair index.html=web/index.html page.js=web/page.js page.css=web/page.css
               icon.svg=dist/org.arcflip.arcflip.svg)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 out)
    list(GET pair 1 src)
    add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/web/${out}"
      COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/${src}" "${CMAKE_BINARY_DIR}/web/${out}"
      DEPENDS "${CMAKE_SOURCE_DIR}/${src}")
    list(APPEND page_files "${CMAKE_BINARY_DIR}/web/${out}")
  endforeach()
  add_custom_target(${target}_page ALL DEPENDS ${page_files})
endfunction()
