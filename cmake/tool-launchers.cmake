# How the tests and the doc checks start the two tools.
#
# Natively a tool is run as it is. In a cross build the tools are programs of
# another machine, which a shell script (doc/check-options) cannot start, nor
# can a test program running under the Linux user-mode emulator, which does
# not follow execve (and binfmt_misc is not there to help on every machine).
# So each tool gets a small host script that runs it under the emulator; the
# kernel starts a "#!" script on its own, whatever the machine.
#
# TORVASK_TORVASK_COMMAND and TORVASK_BIGFILE_COMMAND name what a script
# starts (possibly with generator expressions), TORVASK_TEST_TORVASK_COMMAND
# and TORVASK_TEST_BIGFILE_COMMAND what the test programs start: the same on
# Linux, the tools themselves on Windows, where the tests run under wine and
# start Windows programs natively. TORVASK_TOOLS_EMULATED says whether the
# tests' tools run under the emulator.
#
# A script finds its program from its own place (../bin beside emulated/),
# so that the two copied together keep working: a test that runs a tool as
# another user copies them where that user can reach them.
set(TORVASK_TOOLS_EMULATED OFF)
foreach(tool torvask bigfile)
  string(TOUPPER "${tool}" name)
  set(TORVASK_${name}_COMMAND "$<TARGET_FILE:${tool}>")
  set(TORVASK_TEST_${name}_COMMAND "$<TARGET_FILE:${tool}>")
endforeach()

if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
  set(emulator "")
  foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
    string(APPEND emulator "'${word}' ")
  endforeach()
  file(RELATIVE_PATH to_programs "${PROJECT_BINARY_DIR}/emulated" "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  foreach(tool torvask bigfile)
    set(program "\"$program\"")
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
      # qemu's -0 keeps the tool's own argv[0].
      set(program "-0 ${program} ${program}")
    endif()
    set(script "${PROJECT_BINARY_DIR}/emulated/${tool}")
    file(GENERATE OUTPUT "${script}"
         CONTENT "#!/bin/sh\nprogram=\"\${0%/*}/${to_programs}/$<TARGET_FILE_NAME:${tool}>\"\nexec ${emulator}${program} \"$@\"\n"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    string(TOUPPER "${tool}" name)
    set(TORVASK_${name}_COMMAND "${script}")
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
      set(TORVASK_TEST_${name}_COMMAND "${script}")
    endif()
  endforeach()
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(TORVASK_TOOLS_EMULATED ON)
  endif()
endif()
