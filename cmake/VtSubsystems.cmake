# One static library per subsystem folder, bottom layer first. Sources are
# picked up by glob, so adding a file never needs a CMake edit.
#
# This table is the one place that says which library may use which: each
# vt_subsystem() line names the folder, the subsystems it USES (it may
# include their headers and those of everything below them) and the outside
# packages it links, PUBLIC where they show in its headers. tools/check-layers.py
# reads the same lines and fails on an include that runs upward.
#
# A subsystem is one folder of its name, or the FOLDERS listed: game
# subsystems that call each other both ways form one library group (their
# folders may include each other; nothing below includes any of them).
# A subsystem with no .cpp yet makes no library; its users link what it
# would have used.
set(VT_LAYERS)

function(vt_subsystem name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;USES;PUBLIC;PRIVATE" ${ARGN})
  if(NOT ARG_FOLDERS)
    set(ARG_FOLDERS ${name})
  endif()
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
  set(srcs)
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
    list(APPEND srcs ${found})
  endforeach()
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
# Geometry and small value types: vectors, maths, colours, countdown timers.
# No platform package, so the neuron model can use it without physics.
vt_subsystem(geom     USES core)
# Host, window, input, audio, data paths, the canvas renderer.
vt_subsystem(engine   USES core PUBLIC PkgConfig::OPENAL
                      PRIVATE glfw OpenGL::GL PkgConfig::EPOXY PkgConfig::STB Threads::Threads)
# The ZuzeV language.
vt_subsystem(script   USES core)
# Drawing, sprites, particles, SVG, the frame clock, mouse and keys, assets,
# convex shapes and the Box2D vector converters.
vt_subsystem(scene2d  USES engine geom PUBLIC box2d::box2d PRIVATE pugixml::pugixml PkgConfig::STB)
# Game-wide services: settings, constants and palette, sound groups, music,
# voice-line sets.
vt_subsystem(shell    USES scene2d)
# Widgets, modals, panels, and the game-mode base that shows them.
vt_subsystem(gui      USES shell)
# Brains, bodies and the content scripts that build their parts: they call
# each other both ways, so they are one library group.
vt_subsystem(organism FOLDERS neuro creature content USES script scene2d shell)
vt_subsystem(levels   USES organism gui)
vt_subsystem(screens  USES levels gui)
vt_subsystem(editors  USES screens)
vt_subsystem(pool     USES gui organism PRIVATE CURL::libcurl)
# The application object, its hotkeys, settings and voice lines; on top.
vt_subsystem(app      USES core geom engine script scene2d shell gui organism levels screens editors pool)
