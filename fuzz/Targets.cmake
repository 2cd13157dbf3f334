# The fuzz targets: included into the shell's own configuration by scripts/fuzz
# (CMAKE_PROJECT_wrenhold_INCLUDE), never by the normal build. They link the real shell library,
# built with clang under the same sanitizer and coverage flags, and the start module's sources.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "fuzz targets need clang (libFuzzer); scripts/fuzz configures them")
endif()

if(NOT CMAKE_BUILD_TYPE STREQUAL "Fuzz")
  message(FATAL_ERROR "the fuzz build has its own build type, Fuzz (scripts/fuzz sets it)")
endif()

# Every fuzz/<target>.cpp is a target (scripts/fuzz runs the same list).
file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
set(WRENHOLD_FUZZ_TARGETS)
foreach(source ${fuzz_sources})
  get_filename_component(name ${source} NAME_WE)
  list(APPEND WRENHOLD_FUZZ_TARGETS ${name})
endforeach()

# Runs once the top CMakeLists.txt has defined the shell's targets and settings.
function(wrenhold_add_fuzz_targets)
  set(fuzz_dir ${CMAKE_SOURCE_DIR}/fuzz)
  file(GLOB startup_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/startup/*.cpp)
  add_library(fuzz_startup STATIC ${startup_sources})
  target_link_libraries(fuzz_startup PUBLIC wrenhold)
  foreach(name ${WRENHOLD_FUZZ_TARGETS})
    add_executable(fuzz_${name} ${fuzz_dir}/${name}.cpp)
    # The immediate GUI's library: the rich-text target drives it directly. zlib: the package
    # target's mutator writes deflated entries itself.
    target_link_libraries(fuzz_${name} PRIVATE fuzz_startup wrenhold wrenhold_imgui z)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  endforeach()
  add_custom_target(fuzz_targets)
  list(TRANSFORM WRENHOLD_FUZZ_TARGETS PREPEND fuzz_ OUTPUT_VARIABLE all_targets)
  add_dependencies(fuzz_targets ${all_targets})
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL wrenhold_add_fuzz_targets)
