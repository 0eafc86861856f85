# teller_module(NAME FOLDER [ON lower modules...] [LIBS outside libraries...])
#
# One static library per source folder, linked on exactly the modules it sits on (the table in
# scripts/check-layers; the check compares the two). Modules are linked whole: a component
# registers itself from a static initialiser that nothing else references, which the linker
# would drop from an archive. `teller_<NAME>_links` links the module alone with its own
# dependencies, so a call into a module it does not sit on fails the build at link time.

set(TELLER_LINK_CHECK_MAIN ${CMAKE_CURRENT_LIST_DIR}/LinkCheck.cpp)

function(teller_module name folder)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "ON;LIBS")
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  set(target teller_${name})
  add_library(${target} STATIC ${sources})
  target_compile_options(${target} PRIVATE ${TELLER_WARNINGS})
  set(lowers "")
  foreach(lower ${ARG_ON})
    get_target_property(type teller_${lower} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND lowers teller_${lower})  # a group of modules, each linked whole already
    else()
      list(APPEND lowers "$<LINK_LIBRARY:WHOLE_ARCHIVE,teller_${lower}>")
    endif()
  endforeach()
  target_link_libraries(${target} PUBLIC ${lowers} ${ARG_LIBS})
  if(TELLER_LINK_CHECKS)
    add_executable(${target}_links ${TELLER_LINK_CHECK_MAIN})
    target_link_libraries(${target}_links PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
    # Only the symbols matter here, not the debug information.
    target_link_options(${target}_links PRIVATE LINKER:--strip-debug)
  endif()
  # Read by scripts/check-layers: each module's name, its folder and the modules it links.
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  string(REPLACE ";" " " on "${ARG_ON}")
  set_property(GLOBAL APPEND_STRING PROPERTY TELLER_MODULES "${name} ${relative} ${on}\n")
endfunction()

# A name for several modules (the whole engine, the whole game).
function(teller_module_group name)
  add_library(teller_${name} INTERFACE)
  foreach(module ${ARGN})
    target_link_libraries(teller_${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,teller_${module}>")
  endforeach()
  string(REPLACE ";" " " members "${ARGN}")
  set_property(GLOBAL APPEND_STRING PROPERTY TELLER_MODULES "${name} - ${members}\n")
endfunction()

# Writes the modules and their edges into the build tree once every module is declared.
function(teller_write_modules)
  get_property(modules GLOBAL PROPERTY TELLER_MODULES)
  file(WRITE ${PROJECT_BINARY_DIR}/modules.txt "${modules}")
endfunction()
