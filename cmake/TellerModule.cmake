# teller_module(NAME FOLDER [ON modules...] [LIBS outside libraries...] [INCLUDES dirs...]
#               [SYSTEM_INCLUDES dirs...] [DEFINES definitions...])
#
# One static library per source folder, linked on exactly the modules it sits on (the table in
# scripts/check-layers; the check compares the two). Link a module by its name, `teller_<NAME>`:
# that target hands on its library whole, because a component registers itself from a static
# initialiser nothing else refers to, which the linker would drop from an archive.
# `teller_<NAME>_links` links the module alone with its own dependencies, so a call into a
# module it does not sit on fails the build at link time.

set(TELLER_LINK_CHECK_MAIN ${CMAKE_CURRENT_LIST_DIR}/LinkCheck.cpp)

function(teller_module name folder)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "ON;LIBS;INCLUDES;SYSTEM_INCLUDES;DEFINES")
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  set(library teller_${name}_library)
  add_library(${library} STATIC ${sources})
  target_compile_options(${library} PRIVATE ${TELLER_WARNINGS})
  list(TRANSFORM ARG_ON PREPEND teller_ OUTPUT_VARIABLE lowers)
  target_link_libraries(${library} PUBLIC ${lowers} ${ARG_LIBS})
  target_include_directories(${library} PUBLIC ${ARG_INCLUDES})
  target_include_directories(${library} SYSTEM PUBLIC ${ARG_SYSTEM_INCLUDES})
  target_compile_definitions(${library} PUBLIC ${ARG_DEFINES})
  add_library(teller_${name} INTERFACE)
  target_link_libraries(teller_${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
  if(TELLER_LINK_CHECKS)
    add_executable(teller_${name}_links ${TELLER_LINK_CHECK_MAIN})
    target_link_libraries(teller_${name}_links PRIVATE teller_${name})
    # Only the symbols matter here, not the debug information.
    target_link_options(teller_${name}_links PRIVATE LINKER:--strip-debug)
  endif()
  # Read by scripts/check-layers: each module's name, its folder and the modules it links.
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  string(REPLACE ";" " " on "${ARG_ON}")
  set_property(GLOBAL APPEND_STRING PROPERTY TELLER_MODULES "${name} ${relative} ${on}\n")
endfunction()

# A name for several modules (the whole engine, the whole game).
function(teller_module_group name)
  add_library(teller_${name} INTERFACE)
  list(TRANSFORM ARGN PREPEND teller_ OUTPUT_VARIABLE members)
  target_link_libraries(teller_${name} INTERFACE ${members})
  string(REPLACE ";" " " members "${ARGN}")
  set_property(GLOBAL APPEND_STRING PROPERTY TELLER_MODULES "${name} - ${members}\n")
endfunction()

# Writes the modules and their edges into the build tree once every module is declared.
function(teller_write_modules)
  get_property(modules GLOBAL PROPERTY TELLER_MODULES)
  file(WRITE ${PROJECT_BINARY_DIR}/modules.txt "${modules}")
endfunction()
