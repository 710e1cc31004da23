# The hardening a distribution builds its packages with: a stack protector,
# the fortified C library calls, and relocations made read-only before the
# program runs (-z relro -z now). The executables are position independent.
# Not under the sanitizers, whose runtime replaces the checked calls itself;
# the fortified calls need an optimised build (and replace a compiler's own level).
if(NOT VELMO_SANITIZE AND NOT VELMO_FUZZ)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
  add_compile_options(-fstack-protector-strong
                      "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
