# Every third-party library comes from Debian packages; see tools/install-deps.
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3.11 CONFIG REQUIRED)
find_package(fmt CONFIG REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(Threads REQUIRED)
find_package(TinyGLTF CONFIG REQUIRED)

pkg_check_modules(BULLETPC REQUIRED IMPORTED_TARGET bullet)

find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
find_library(DETOUR_CROWD_LIB DetourCrowd REQUIRED)
add_library(recastnav INTERFACE)
get_filename_component(RECAST_PARENT_DIR "${RECAST_INCLUDE_DIR}" DIRECTORY)
target_include_directories(recastnav INTERFACE "${RECAST_PARENT_DIR}")
target_link_libraries(recastnav INTERFACE ${DETOUR_CROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB})

find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
# Dear ImGui's SDL2 and OpenGL3 backends are not in the library: their headers sit in the
# include folder's backends/, their sources beside the package's examples. Only the window's
# inspector compiles them (app/CMakeLists.txt).
find_path(IMGUI_BACKEND_INCLUDE_DIR imgui_impl_sdl.h PATH_SUFFIXES imgui/backends REQUIRED)
find_path(IMGUI_BACKEND_SOURCE_DIR imgui_impl_sdl.cpp
  PATHS /usr/share/doc/libimgui-dev/examples/backends NO_DEFAULT_PATH REQUIRED)
target_include_directories(PkgConfig::IMGUI INTERFACE "${IMGUI_BACKEND_INCLUDE_DIR}")

if(BURGLAR_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(BURGLAR_BENCH)
  find_package(benchmark CONFIG REQUIRED)
endif()
