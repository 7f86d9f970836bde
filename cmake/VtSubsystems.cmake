# One static library per subsystem folder. Sources are picked up by glob, so
# adding a file never needs a CMake edit. The subsystems call each other both
# ways (the shell draws through scene2d, scene2d logs through the shell), so
# consumers link the group target vt_all, which resolves the libraries as one
# link group.
set(VT_SUBSYSTEMS engine shell scene2d gui script neuro creature content levels screens editors pool)

set(VT_LIBS)
foreach(sub IN LISTS VT_SUBSYSTEMS)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${sub}/*.cpp ${CMAKE_SOURCE_DIR}/${sub}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/engine/main\\.cpp$")
  if(srcs)
    add_library(vt_${sub} STATIC ${srcs})
    target_include_directories(vt_${sub} PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(vt_${sub} PRIVATE ${VT_WARNINGS})
    target_link_libraries(vt_${sub} PUBLIC
      glfw OpenGL::GL PkgConfig::EPOXY PkgConfig::OPENAL PkgConfig::STB
      box2d::box2d CURL::libcurl pugixml::pugixml nlohmann_json::nlohmann_json
      Threads::Threads)
    list(APPEND VT_LIBS vt_${sub})
  endif()
endforeach()

add_library(vt_all INTERFACE)
target_include_directories(vt_all INTERFACE ${CMAKE_SOURCE_DIR})
target_link_libraries(vt_all INTERFACE "$<LINK_GROUP:RESCAN,${VT_LIBS}>")
