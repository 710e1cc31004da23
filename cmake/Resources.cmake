# velmo_resources(<target>
#     [BITMAP <id> <file.bmp>]...   bitmaps, for LoadBitmap / LoadImage / image lists
#     [ICON <id> <file.bmp>]...     icons (BMP; see platform/resources/resources.h for transparency)
#     [STRINGS <file>]...           string tables: lines `<id> "<text>"`, '#' comments
#     [MENU <id> <file>]...         menus, for LoadMenu (text; see platform/resources/resources.h)
#     [DIALOG <id> <file>]...       dialog templates
#     [DATA <id> <file>]...         any other bytes
#     [MENUBAR <id> <file>]...      menu bars, for SHCreateMenuBar (see platform/shell/shell_ui.h)
#     [DEPENDS <target>...])        targets that produce some of the files
#
# Compiles the files into <target> (a program): at build time they are turned into a C++
# source of byte arrays that registers itself with the platform layer before
# main, where the Load* calls find them by identifier. Relative paths are taken
# from the calling folder's sources; a file made at build time is given by its
# full path in the build tree, with the target that makes it under DEPENDS (a
# file made by add_custom_command in the same folder needs no DEPENDS). The
# source is made again whenever a file changes.

set(VELMO_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedResources.cmake)

function(velmo_resources target)
  # The generated source registers itself from a static initialiser, which a
  # static library would let the linker drop without a word.
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "EXECUTABLE" AND NOT type STREQUAL "SHARED_LIBRARY")
    message(FATAL_ERROR "velmo_resources(${target}): resources go into a program, not a ${type}")
  endif()
  set(entries "")
  set(files "")
  set(depends "")
  set(mode "")
  set(pending_kind "")
  set(pending_id "")
  foreach(arg IN LISTS ARGN)
    if(arg MATCHES "^(BITMAP|ICON|MENU|DIALOG|DATA)$")
      if(pending_kind)
        message(FATAL_ERROR "velmo_resources(${target}): ${pending_kind} ${pending_id} has no file")
      endif()
      set(mode "")
      set(pending_kind ${arg})
    elseif(arg STREQUAL "MENUBAR")
      if(pending_kind)
        message(FATAL_ERROR "velmo_resources(${target}): ${pending_kind} ${pending_id} has no file")
      endif()
      set(mode "")
      set(pending_kind ${arg})
    elseif(arg STREQUAL "STRINGS")
      if(pending_kind)
        message(FATAL_ERROR "velmo_resources(${target}): ${pending_kind} ${pending_id} has no file")
      endif()
      set(mode STRINGS)
    elseif(arg STREQUAL "DEPENDS")
      set(mode DEPENDS)
    elseif(mode STREQUAL "DEPENDS")
      list(APPEND depends ${arg})
    elseif(mode STREQUAL "STRINGS")
      get_filename_component(path "${arg}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      list(APPEND entries "STRINGS|0|${path}")
      list(APPEND files ${path})
    elseif(pending_kind AND pending_id STREQUAL "")
      if(NOT arg MATCHES "^[0-9]+$" OR arg GREATER 65535)
        message(FATAL_ERROR "velmo_resources(${target}): ${pending_kind} identifier '${arg}' is not a number from 0 to 65535")
      endif()
      set(pending_id ${arg})
    elseif(pending_kind)
      get_filename_component(path "${arg}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      list(APPEND entries "${pending_kind}|${pending_id}|${path}")
      list(APPEND files ${path})
      set(pending_kind "")
      set(pending_id "")
    else()
      message(FATAL_ERROR "velmo_resources(${target}): unexpected '${arg}'")
    endif()
  endforeach()
  if(pending_kind)
    message(FATAL_ERROR "velmo_resources(${target}): ${pending_kind} ${pending_id} has no file")
  endif()

  # Each call of a target gets its own generated source.
  get_property(count TARGET ${target} PROPERTY VELMO_RESOURCE_SETS)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR next "${count} + 1")
  set_property(TARGET ${target} PROPERTY VELMO_RESOURCE_SETS ${next})

  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  set(manifest ${dir}/set${count}.txt)
  set(output ${dir}/set${count}.cpp)
  string(REPLACE ";" "\n" manifest_text "${entries}")
  file(CONFIGURE OUTPUT ${manifest} CONTENT "${manifest_text}\n")

  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -DOUTPUT=${output} -P ${VELMO_EMBED_SCRIPT}
    DEPENDS ${files} ${manifest} ${VELMO_EMBED_SCRIPT} ${depends}
    COMMENT "Compiling the resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
  if(depends)
    add_dependencies(${target} ${depends})
  endif()
endfunction()
