# velmo_resources(<target>
#     [BITMAP <id> <file.bmp>]...   bitmaps, for LoadBitmap / LoadImage / image lists
#     [ICON <id> <file.bmp>]...     icons (BMP; see platform/resources/resources.h for transparency)
#     [STRINGS <file>]...           string tables: lines `<id> "<text>"`, '#' comments
#     [MENU <id> <file>]...         menus, for LoadMenu (text; see platform/resources/resources.h)
#     [DIALOG <id> <file>]...       dialog templates (text; the format is below)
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
#
# A dialog template is a UTF-8 text of lines, one keyword and its fields each;
# '#' starts a comment line, blanks and '|' separate fields, and texts are
# quoted with the escapes of the string table (\" \\ \n \t), spaces kept as
# they are. Positions and sizes are dialog units (x y width height); a size is
# never negative.
#
#     DIALOG <x> <y> <width> <height>      first line: the dialog's rectangle
#     STYLE <flag>...                      WS_POPUP WS_CAPTION DS_MODALFRAME ... or numbers
#     EXSTYLE <flag>...                    WS_EX_... names or numbers
#     CAPTION "<text>"
#     FONT <points> "<face>"               e.g. FONT 8 "Tahoma"; without it the system's font
#     CLASS "<class>"                      without it the standard class "Dialog"
#     <kind> <id> <text> <x> <y> <width> <height> [<flag>...]
#     CONTROL <id> "<class>" <text> <x> <y> <width> <height> [<flag>...]
#     END                                  last line
#
# The header lines come at most once each. Each control line is one control, in
# template order, which is also the tab order. <id> is 0 to 65535, or -1 for a
# control nobody asks for. <text> is "<text>" or #<n>, resource n (the icon or
# bitmap a picture shows). Kinds, with the class and style each stands for:
#     STATIC (SS_LEFT), ICON (static, SS_ICON), BITMAP (static, SS_BITMAP),
#     BUTTON and PUSHBUTTON (BS_PUSHBUTTON), DEFPUSHBUTTON, CHECKBOX
#     (BS_AUTOCHECKBOX), GROUPBOX, EDIT, COMBOBOX, LISTVIEW ("SysListView32"),
#     TABCONTROL ("SysTabControl32"); CONTROL names any registered class.
# Every control has WS_CHILD and WS_VISIBLE; the flags add to that, `NOT <flag>`
# takes one away (NOT WS_VISIBLE: a hidden control). Flags are the WS_, WS_EX_,
# DS_, SS_, BS_, ES_, CBS_, LVS_ and TCS_ names, or numbers (decimal or 0x...).
# For example:
#
#     DIALOG 0 0 149 137
#     STYLE WS_POPUP WS_CAPTION DS_MODALFRAME DS_CENTER
#     CAPTION "Add / Edit Currency"
#     FONT 8 "Tahoma"
#     DEFPUSHBUTTON 1 "OK" 21 116 50 14 WS_TABSTOP
#     EDIT 1075 "" 47 4 79 12 ES_CENTER ES_AUTOHSCROLL WS_BORDER WS_TABSTOP
#     STATIC 1084 "Important!      For Euro Union currencies" 12 88 131 27 NOT WS_VISIBLE
#     ICON -1 #101 22 24 20 20
#     END
#
# The build refuses a template whose lines do not start with these keywords;
# the reader (platform/resources/dialog_template.h) refuses anything else that
# is wrong, and the dialog then does not open.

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
