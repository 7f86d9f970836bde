# One static library per subsystem folder, bottom layer first. Sources are
# picked up by glob, so adding a file never needs a CMake edit.
#
# This table is the one place that says which library may use which: each
# vt_subsystem() line names the folder, the subsystems it USES (it may
# include their headers and those of everything below them) and the outside
# packages it links, PUBLIC where they show in its headers. tools/check-layers.py
# reads the same lines and fails on an include that runs upward.
#
# A folder that does not exist yet (or holds no .cpp) makes no library; the
# ones above it simply skip it.
set(VT_LAYERS)

function(vt_subsystem name)
  cmake_parse_arguments(ARG "" "" "USES;PUBLIC;PRIVATE" ${ARGN})
  set(deps)
  foreach(use IN LISTS ARG_USES)
    if(TARGET vt_${use})
      list(APPEND deps vt_${use})
    else()
      # A planned folder with no code yet: use what it would have used.
      list(APPEND deps ${VT_DEPS_${use}})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES deps)
  set(VT_DEPS_${name} ${deps} PARENT_SCOPE)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.cpp ${CMAKE_SOURCE_DIR}/${name}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/app/main\\.cpp$")
  if(srcs)
    add_library(vt_${name} STATIC ${srcs})
    target_include_directories(vt_${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(vt_${name} PRIVATE ${VT_WARNINGS})
    target_link_libraries(vt_${name} PUBLIC ${deps} ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    set(VT_DEPS_${name} vt_${name} PARENT_SCOPE)
    set(VT_TOP vt_${name} PARENT_SCOPE)
  endif()
  set(VT_LAYERS ${VT_LAYERS} ${name} PARENT_SCOPE)
endfunction()

# Foundation: object base, text and numbers, the fatal path, logging, JSON,
# whole-file writes, the abstract vector, the random generator. No platform
# package.
vt_subsystem(core     PRIVATE nlohmann_json::nlohmann_json Threads::Threads)
# Geometry: vectors, maths, convex shapes, the Box2D vector converters.
vt_subsystem(geom     USES core PUBLIC box2d::box2d)
# Host, window, input, audio, data paths, the canvas renderer.
vt_subsystem(engine   USES core PUBLIC PkgConfig::OPENAL
                      PRIVATE glfw OpenGL::GL PkgConfig::EPOXY PkgConfig::STB Threads::Threads)
# The ZuzeV language.
vt_subsystem(script   USES core)
# Drawing, sprites, particles, SVG, the frame clock, mouse and keys, assets.
vt_subsystem(scene2d  USES engine geom PRIVATE pugixml::pugixml PkgConfig::STB)
# Widgets, modals, panels.
vt_subsystem(gui      USES scene2d)
# Game-wide services: game modes, settings, globals, sound groups, lines.
vt_subsystem(shell    USES gui)
# The game's own subsystems (neuro .. pool are being filled).
vt_subsystem(neuro    USES script scene2d shell)
vt_subsystem(creature USES neuro script scene2d shell)
vt_subsystem(content  USES creature neuro script)
vt_subsystem(levels   USES content creature gui)
vt_subsystem(screens  USES levels gui)
vt_subsystem(editors  USES screens)
vt_subsystem(pool     USES gui creature PRIVATE CURL::libcurl)
# The application object, its hotkeys, settings and voice lines; on top.
vt_subsystem(app      USES core geom engine script scene2d gui shell neuro creature content levels screens editors pool)
