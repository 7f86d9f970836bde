# One static library per subsystem folder, bottom layer first. Sources are
# picked up by glob, so adding a file never needs a CMake edit.
#
# This table is the one place that says which library may use which: each
# vt_subsystem() line names the folder, the subsystems it USES (it may
# include their headers and those of everything below them) and the outside
# packages it links, PUBLIC where they show in its headers. tools/check-layers.py
# reads the same lines and fails on an include that runs upward.
#
# A subsystem is the one folder of its name. A subsystem with no .cpp yet
# makes no library; its users link what it would have used.
set(VT_LAYERS)

# The libraries are compiled in units of eight sources each (a third less
# compiling than one source at a time; -DVT_UNITY=OFF turns it off). These
# sources stay out of the units: each either defines a file-local name that
# a neighbour in its library defines too, includes the GL headers in an
# order that clashes with a neighbour's, or gives a class of its own a
# member of a file-local type (which the compiler warns of inside a unit).
# A new source that clashes with a neighbour joins this list, or better
# renames its file-local name.
option(VT_UNITY "Compile the libraries in units of several sources" ON)
set(VT_UNITY_SKIP
  engine/graphics.cpp engine/host_glfw.cpp engine/startup.cpp
  geom/vector.cpp
  script/calls.cpp script/loops.cpp script/mathlib.cpp script/operators.cpp
  content/lightscripts.cpp
  creature/camera.cpp creature/organ.cpp
  levels/levelscript.cpp levels/roomgenerator.cpp levels/roomvoronoi.cpp levels/roomfile.cpp)
foreach(f IN LISTS VT_UNITY_SKIP)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/${f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()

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
    if(VT_UNITY)
      set_target_properties(vt_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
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
# The neuron model: brains, ganglia and the hex grid, biobits, cells and the
# voltage solver, channels, triggers, synapses, transmitters, options. Its
# kinds come from content scripts and its keyboard from the game only through
# interfaces the content library installs, so it links no window, sound or
# physics.
vt_subsystem(neuro    USES geom script)
# Drawing, sprites, particles, SVG, the frame clock, mouse and keys, assets,
# convex shapes and the Box2D vector converters.
vt_subsystem(scene2d  USES engine geom PUBLIC box2d::box2d PRIVATE pugixml::pugixml PkgConfig::STB)
# Game-wide services: settings, constants and palette, sound groups, music,
# voice-line sets.
vt_subsystem(shell    USES scene2d)
# Widgets, modals, panels, and the game-mode base that shows them.
vt_subsystem(gui      USES shell)
# The content script hosts of the neuron kinds, lights and tilesets, the cell
# registry and the brain's file elements; it installs what the neuron model
# asks of the layers above.
vt_subsystem(content  USES neuro scene2d)
# Creatures, body parts and their relay neurons, limbs and the limb scripts
# that build them, organs, muscles, eggs, items, the dish and its physics,
# the creature file.
vt_subsystem(creature USES content shell)
vt_subsystem(levels   USES creature gui)
# Creature files on disc and in the pool, the file dialog; it reaches the
# game screen only through the interface the screen implements.
vt_subsystem(pool     USES gui creature PRIVATE CURL::libcurl)
vt_subsystem(screens  USES levels gui pool)
vt_subsystem(editors  USES screens)
# The application object, its hotkeys, settings and voice lines; on top.
vt_subsystem(app      USES core geom engine script neuro scene2d shell gui content creature levels screens editors pool)
