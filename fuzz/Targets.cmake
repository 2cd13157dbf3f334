# The fuzz targets: included into the shell's own configuration by scripts/fuzz
# (CMAKE_PROJECT_wrenhold_INCLUDE), never by the normal build. They link the real shell library,
# built with clang under the same sanitizer and coverage flags, and the start module's sources.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "fuzz targets need clang (libFuzzer); scripts/fuzz configures them")
endif()

set(WRENHOLD_FUZZ_TARGETS entry_list configuration version_file catalogue pack_table manifest
    package table verified_files png font profiler_capture player_settings render_asset)

# Runs once the top CMakeLists.txt has defined the shell's targets and settings.
function(wrenhold_add_fuzz_targets)
  set(fuzz_dir ${CMAKE_SOURCE_DIR}/fuzz)
  file(GLOB startup_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/startup/*.cpp)
  add_library(fuzz_startup STATIC ${startup_sources})
  target_link_libraries(fuzz_startup PUBLIC wrenhold)
  foreach(name ${WRENHOLD_FUZZ_TARGETS})
    add_executable(fuzz_${name} ${fuzz_dir}/${name}.cpp)
    # zlib: the package target's mutator writes deflated entries itself.
    target_link_libraries(fuzz_${name} PRIVATE fuzz_startup wrenhold z)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  endforeach()
  add_custom_target(fuzz_targets)
  list(TRANSFORM WRENHOLD_FUZZ_TARGETS PREPEND fuzz_ OUTPUT_VARIABLE all_targets)
  add_dependencies(fuzz_targets ${all_targets})
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL wrenhold_add_fuzz_targets)
