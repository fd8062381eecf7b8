# tavisent_header_check(<check> HEADERS <headers...> LIBS <libs...>)
#
# Compiles each header on its own, with only what LIBS bring (their include folders and definitions)
# and the source tree's root, so a header that leans on something it does not include, or that
# reaches for the user interface, fails the build. The user interface is refused twice: Qt's include
# folders for it are not there, and a header that finds Qt Gui or Widgets some other way (<QtWidgets/...>
# through Qt's root folder) or includes one of our own user-interface headers meets an #error.
function(tavisent_header_check check)
  cmake_parse_arguments(C "" "" "HEADERS;LIBS" ${ARGN})
  set(sources)
  foreach(header IN LISTS C_HEADERS)
    get_filename_component(stem ${header} NAME_WE)
    get_filename_component(path ${header} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${check}/${stem}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${path}\"
#if defined(QTGUIGLOBAL_H) || defined(QTWIDGETSGLOBAL_H) || defined(TAVISENT_UI_HEADER)
#error \"${header} reaches for the user interface\"
#endif
")
    list(APPEND sources ${source})
  endforeach()
  add_library(${check} OBJECT ${sources})
  target_include_directories(${check} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${check} PRIVATE ${C_LIBS})
  set_target_properties(${check} PROPERTIES AUTOMOC OFF)
endfunction()

# tavisent_check_part_headers(<target>)
#
# The header check for one of the monitor's parts that stay below the user interface: every header in
# the target's sources, with what the target itself links. The target's own sources are compiled with
# TAVISENT_BELOW_UI, which our user-interface headers refuse.
function(tavisent_check_part_headers target)
  target_compile_definitions(${target} PRIVATE TAVISENT_BELOW_UI)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.h$")
  tavisent_header_check(${target}_header_check HEADERS ${sources} LIBS ${target})
endfunction()

# Links every object of the given libraries, whole, into one program of its own without Qt Gui or
# Widgets (the no-GUI build qBittorrent makes of its src/base): a widget call in any of their sources
# leaves a symbol nothing defines, and the build stops there. A library that links Gui or Widgets,
# itself or through another, is refused at configure time.
function(tavisent_link_without_gui name)
  set(seen)
  set(queue ${ARGN})
  while(queue)
    list(POP_FRONT queue lib)
    if(lib IN_LIST seen OR NOT TARGET ${lib})
      continue()
    endif()
    list(APPEND seen ${lib})
    if(lib MATCHES "^Qt6::(Gui|Widgets|OpenGL|Charts|WebEngine)")
      message(FATAL_ERROR "${name}: a library below the user interface links ${lib}")
    endif()
    get_target_property(links ${lib} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND queue ${links})
    endif()
  endwhile()
  set(main ${CMAKE_CURRENT_BINARY_DIR}/${name}_main.cpp)
  file(CONFIGURE OUTPUT ${main} CONTENT "int main() { return 0; }\n")
  add_executable(${name} ${main})
  set(archives)
  foreach(lib IN LISTS ARGN)
    list(APPEND archives "$<TARGET_FILE:${lib}>")
  endforeach()
  # Each archive whole first; what they need from one another and from Qt comes after, as usual.
  target_link_libraries(${name} PRIVATE "-Wl,--whole-archive" ${archives} "-Wl,--no-whole-archive" ${ARGN})
  add_dependencies(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
endfunction()
