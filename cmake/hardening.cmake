# The released programs hardened (TORVASK_HARDEN, on in the release presets):
# every function with a local array checked by a stack canary, the C
# library's checked forms of the calls whose sizes are known
# (_FORTIFY_SOURCE, 3 where the compiler can size objects at run time), and
# on Linux static PIE where the toolchain links it (so a static program is
# loaded at a random address too) with all relocations read-only once
# loaded (RELRO and BIND_NOW); on Windows ASLR with high entropy and DEP.
# tests/release/program_headers.cmake reads the built programs' headers.
#
# TORVASK_STATIC_LINK is how a static program links (-static-pie, or
# -static), TORVASK_STATIC_PIE whether it is PIE.
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)

set(TORVASK_STATIC_LINK -static)
set(TORVASK_STATIC_PIE OFF)
if(NOT TORVASK_HARDEN)
  return()
endif()
if(TORVASK_INSTRUMENTED)
  message(STATUS "Hardening: OFF (an instrumented build: its runtimes link their own way)")
  set(TORVASK_HARDEN OFF)
  return()
endif()

add_compile_options(-fstack-protector-strong)
add_link_options(-fstack-protector-strong)  # mingw: links the canary's library

check_cxx_source_compiles("int main(int, char **argv) { return (int)__builtin_dynamic_object_size(argv[0], 0); }"
                          TORVASK_HAVE_DYNAMIC_OBJECT_SIZE)
if(TORVASK_HAVE_DYNAMIC_OBJECT_SIZE)
  set(TORVASK_FORTIFY_LEVEL 3)
else()
  set(TORVASK_FORTIFY_LEVEL 2)
endif()
# A distribution's compiler may define it already, at another level.
add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${TORVASK_FORTIFY_LEVEL})

if(WIN32)
  add_link_options(-Wl,--dynamicbase -Wl,--high-entropy-va -Wl,--nxcompat)
  set(pie "none (PE: ASLR, high-entropy ASLR, DEP)")
else()
  # Compiled position-independent by hand: CMake's own PIE property would
  # put a -pie after the tools' -static-pie, which links them dynamic.
  add_compile_options(-fPIE)
  add_link_options(-Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)
  set(CMAKE_REQUIRED_FLAGS -fPIE)
  check_linker_flag(CXX -static-pie TORVASK_CAN_STATIC_PIE)
  unset(CMAKE_REQUIRED_FLAGS)
  if(TORVASK_CAN_STATIC_PIE)
    set(TORVASK_STATIC_LINK -static-pie)
    set(TORVASK_STATIC_PIE ON)
    set(pie "static PIE")
  else()
    set(pie "static, not PIE (the toolchain cannot link static PIE)")
  endif()
endif()
message(STATUS "Hardening: ON (stack protector, _FORTIFY_SOURCE=${TORVASK_FORTIFY_LEVEL}, ${pie})")
