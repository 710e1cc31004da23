# cmake -DPROGRAM=<exe> -DNAME=<name> -DVERSION=<x.y.z> -DWORK=<dir> [-DCTL=<ce-ctl>]
#       -P help_and_version.cmake
#
# The program answers --help and --version on standard output with exit code
# 0, and starts no device on the way: the socket it would find or start a
# device on stays absent.

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(socket ${WORK}/socket)
set(run ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
    CE_DEVICE=${socket} CE_DEVICE_ROOT=${WORK}/root XDG_RUNTIME_DIR=${WORK})

set(problems "")
foreach(option --help --version)
  execute_process(COMMAND ${run} ${PROGRAM} ${option}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
  if(NOT code STREQUAL "0")
    string(APPEND problems "${NAME} ${option}: exit code ${code} (stderr: ${err})\n")
  endif()
  if(option STREQUAL "--help" AND NOT out MATCHES "^usage: ${NAME}[ \n]")
    string(APPEND problems "${NAME} --help: stdout does not begin with 'usage: ${NAME}': ${out}\n")
  endif()
  if(option STREQUAL "--version" AND NOT out STREQUAL "${NAME} ${VERSION}\n")
    string(APPEND problems "${NAME} --version: stdout is '${out}', not '${NAME} ${VERSION}'\n")
  endif()
  if(EXISTS ${socket})
    string(APPEND problems "${NAME} ${option} started a device\n")
    if(CTL)
      execute_process(COMMAND ${CTL} --socket ${socket} quit TIMEOUT 10)
    endif()
    file(REMOVE ${socket})
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
if(problems)
  message(FATAL_ERROR "${problems}")
endif()
