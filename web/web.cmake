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
# Emscripten's exceptions go through JavaScript around every call that might throw, which
# more than doubles the code: only the files that catch are built with them, found by
# reading the sources (a change of any source looks again). A throw elsewhere ends the
# game, as an uncaught one does on the desktop.
file(GLOB_RECURSE arcflip_all_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/app/*.cpp"
  "${CMAKE_SOURCE_DIR}/platform/*.cpp" "${CMAKE_SOURCE_DIR}/state/*.cpp" "${CMAKE_SOURCE_DIR}/run/*.cpp"
  "${CMAKE_SOURCE_DIR}/loadout/*.cpp" "${CMAKE_SOURCE_DIR}/terminal/*.cpp" "${CMAKE_SOURCE_DIR}/shell/*.cpp"
  "${CMAKE_SOURCE_DIR}/scenes/*.cpp")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${arcflip_all_sources})
foreach(src ${arcflip_all_sources})
  file(STRINGS "${src}" catches REGEX "catch *\\(")
  if(catches)
    set_source_files_properties("${src}" PROPERTIES COMPILE_OPTIONS -fexceptions)
  endif()
endforeach()
add_link_options(-fexceptions)
# The first picture waits for the whole download: built for size.
add_compile_options(-Oz -flto)
add_link_options(-Oz -flto)

# The page's files: arcflip.js, arcflip.wasm and arcflip.data (the font), beside web/'s page.
function(arcflip_web_page target)
  set(font /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf)
  # The font is downloaded before the first picture: only the letters, box drawing and
  # signs that the game's two languages use (a sixth of its size), hinting kept.
  set(subset "${CMAKE_BINARY_DIR}/font/DejaVuSansMono.ttf")
  add_custom_command(OUTPUT "${subset}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/font"
    COMMAND /usr/bin/python3 -m fontTools.subset "${font}" "--output-file=${subset}" --layout-features=
      "--unicodes=U+0020-007E,U+00A0-00FF,U+0400-045F,U+2010-2027,U+2030-203A,U+2190-2195,U+2500-259F,U+25A0-25FF,U+2713,U+FFFD"
    DEPENDS "${font}")
  add_custom_target(${target}_font DEPENDS "${subset}")
  add_dependencies(${target} ${target}_font)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/web")
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sFETCH=1
    -sENVIRONMENT=web -sEXIT_RUNTIME=0
    -sEXPORTED_FUNCTIONS=_main,_arcflip_page_hidden,_arcflip_page_visible,_arcflip_save_kept,_arcflip_save_failed,_arcflip_scene,_arcflip_ui_point,_arcflip_vibration,_arcflip_set_vibration,_arcflip_min_text_units,_arcflip_ui_rect,_arcflip_pointer,_arcflip_store_int
    -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,ENV,ccall,addRunDependency,removeRunDependency
    -lidbfs.js
    "--preload-file=${subset}@${font}"
    # The game allocates little once it runs; the smaller allocator serves.
    -sMALLOC=emmalloc
    "--pre-js=${CMAKE_SOURCE_DIR}/web/pre.js"
    "--js-library=${CMAKE_SOURCE_DIR}/web/library.js")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/pre.js"
    "${CMAKE_SOURCE_DIR}/web/library.js" "${subset}")
  set(page_files)
  # The page's icon is the game's own.
  foreach(pair index.html=web/index.html page.js=web/page.js page.css=web/page.css
               manifest.webmanifest=web/manifest.webmanifest icon.svg=dist/org.arcflip.arcflip.svg)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 out)
    list(GET pair 1 src)
    add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/web/${out}"
      COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/${src}" "${CMAKE_BINARY_DIR}/web/${out}"
      DEPENDS "${CMAKE_SOURCE_DIR}/${src}")
    list(APPEND page_files "${CMAKE_BINARY_DIR}/web/${out}")
  endforeach()
  # The icons an installed game shows, in the sizes phones ask for.
  foreach(size 192 512)
    set(png "${CMAKE_BINARY_DIR}/web/icon-${size}.png")
    add_custom_command(OUTPUT "${png}"
      COMMAND rsvg-convert -w ${size} -h ${size} -o "${png}" "${CMAKE_SOURCE_DIR}/dist/org.arcflip.arcflip.svg"
      DEPENDS "${CMAKE_SOURCE_DIR}/dist/org.arcflip.arcflip.svg")
    list(APPEND page_files "${png}")
  endforeach()
  add_custom_target(${target}_page ALL DEPENDS ${page_files})
  # Last: the service worker's version and file list, and the gzipped twins.
  add_custom_target(${target}_pack ALL
    COMMAND "${CMAKE_SOURCE_DIR}/web/pack.sh" "${CMAKE_BINARY_DIR}/web"
    DEPENDS "${CMAKE_SOURCE_DIR}/web/sw.js" "${CMAKE_SOURCE_DIR}/web/pack.sh")
  add_dependencies(${target}_pack ${target} ${target}_page)
endfunction()
