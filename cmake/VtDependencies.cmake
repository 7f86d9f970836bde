# All of these come from Debian packages (tools/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(glfw3 3.3 REQUIRED)
find_package(OpenGL REQUIRED)
find_package(box2d REQUIRED)
find_package(CURL REQUIRED)
find_package(pugixml REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

set(VT_WARNINGS -Wall -Wextra -Wno-unused-parameter)

if(VT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The test command links its many large test programs with LLVM's linker,
# which takes half the time of the default one for the same program.
option(VT_LINK_WITH_LLD "Link with ld.lld (-fuse-ld=lld)" OFF)
if(VT_LINK_WITH_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Debug sections are stored compressed: with full debug information the
# normal build shrinks from 3.6 GB to 1.7 GB, and the test command's builds
# shrink too. gdb, addr2line and the sanitizers' stack traces read them all
# the same.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-gz VT_HAS_COMPRESSED_DEBUG)
if(VT_HAS_COMPRESSED_DEBUG)
  add_compile_options(-gz)
  add_link_options(-gz)
endif()
