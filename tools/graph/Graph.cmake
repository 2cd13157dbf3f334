# The shell's declared graph of subsystem targets and its include check.
#
#   wrenhold_subsystem(<name> <folder> [USES <target>...])
#     declares the target wrenhold_<name>: an OBJECT library of the folder's sources (those of a
#     folder inside it that is a target of its own excepted), allowed to include its own headers
#     and those of the targets it names.
#   wrenhold_add_subsystems(<list variable>)
#     makes the declared targets, sets the list variable to them, and adds the target
#     wrenhold_graph, which checks every include of theirs against the graph.
#
# The check reads the compiler's own dependency output: the targets compile through
# keep-depfile, which keeps each object's -MD file, and CheckGraph.cpp reads those files. It
# runs whenever an object or a header of the shell changes, before the library is linked.
set(WRENHOLD_GRAPH_DIR ${CMAKE_CURRENT_LIST_DIR})
set_property(GLOBAL PROPERTY WRENHOLD_SUBSYSTEMS)

function(wrenhold_subsystem name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "USES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "wrenhold_subsystem(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  set_property(GLOBAL APPEND PROPERTY WRENHOLD_SUBSYSTEMS ${name})
  set_property(GLOBAL PROPERTY WRENHOLD_SUBSYSTEM_${name}_DIR ${folder})
  set_property(GLOBAL PROPERTY WRENHOLD_SUBSYSTEM_${name}_USES "${arg_USES}")
endfunction()

function(wrenhold_add_subsystems out)
  get_property(names GLOBAL PROPERTY WRENHOLD_SUBSYSTEMS)
  set(all_dirs)
  foreach(name ${names})
    get_property(dir GLOBAL PROPERTY WRENHOLD_SUBSYSTEM_${name}_DIR)
    list(APPEND all_dirs ${dir})
  endforeach()

  set(launcher)
  if(CMAKE_CXX_COMPILER_LAUNCHER)
    set(launcher ";${CMAKE_CXX_COMPILER_LAUNCHER}")  # ccache and the like run under ours
  endif()
  set(graph "root ${CMAKE_SOURCE_DIR}\nbinary ${CMAKE_BINARY_DIR}\n")
  set(targets)
  set(check_depends)
  foreach(name ${names})
    get_property(dir GLOBAL PROPERTY WRENHOLD_SUBSYSTEM_${name}_DIR)
    get_property(uses GLOBAL PROPERTY WRENHOLD_SUBSYSTEM_${name}_USES)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    foreach(inner ${all_dirs})
      string(FIND "${inner}" "${dir}/" at)
      if(at EQUAL 0)
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${inner}/")
        list(FILTER headers EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${inner}/")
      endif()
    endforeach()
    set(target wrenhold_${name})
    add_library(${target} OBJECT ${sources})
    target_link_libraries(${target} PUBLIC wrenhold_deps)
    set_target_properties(${target} PROPERTIES WRENHOLD_DIR ${dir}
      CXX_COMPILER_LAUNCHER "${WRENHOLD_GRAPH_DIR}/keep-depfile${launcher}")
    list(APPEND targets ${target})
    string(APPEND graph "target ${name}\ndir ${dir}\n")
    foreach(use ${uses})
      string(APPEND graph "uses ${use}\n")
    endforeach()
    foreach(header ${headers})
      string(APPEND graph "header ${header}\n")
    endforeach()
    string(APPEND graph "object $<JOIN:$<TARGET_OBJECTS:${target}>,\nobject >\n")
    list(APPEND check_depends ${headers} $<TARGET_OBJECTS:${target}>)
  endforeach()

  set(graph_file ${CMAKE_BINARY_DIR}/graph/graph.txt)
  file(GENERATE OUTPUT ${graph_file} CONTENT "${graph}")
  # A tool of the build, so it carries none of the shell's flags beyond the build's own.
  add_executable(wrenhold_graph_check ${WRENHOLD_GRAPH_DIR}/CheckGraph.cpp)
  set(stamp ${CMAKE_BINARY_DIR}/graph/graph.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND wrenhold_graph_check ${graph_file} ${stamp}
    DEPENDS wrenhold_graph_check ${graph_file} ${check_depends}
    COMMENT "Checking the shell's includes against its declared graph"
    VERBATIM)
  add_custom_target(wrenhold_graph DEPENDS ${stamp})
  set(${out} ${targets} PARENT_SCOPE)
endfunction()
