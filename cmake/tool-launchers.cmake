# How the tests and the doc checks start the two tools.
#
# Natively a tool is run as it is. In a cross build for Linux the tools are
# programs of another machine, and a test program (itself running under the
# emulator) that starts one with execve would fail: user-mode emulation does
# not follow execve, and binfmt_misc is not there to help on every machine.
# So each tool gets a small host script that runs it under the emulator;
# the kernel starts a "#!" script on its own, whatever the machine.
#
# TORVASK_TORVASK_COMMAND and TORVASK_BIGFILE_COMMAND name what to start
# (possibly with generator expressions); TORVASK_TOOLS_EMULATED says whether
# that goes through the emulator.
set(TORVASK_TOOLS_EMULATED OFF)
set(TORVASK_TORVASK_COMMAND "$<TARGET_FILE:torvask>")
set(TORVASK_BIGFILE_COMMAND "$<TARGET_FILE:bigfile>")

if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(emulator "")
  foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
    string(APPEND emulator "'${word}' ")
  endforeach()
  foreach(tool torvask bigfile)
    set(script "${PROJECT_BINARY_DIR}/emulated/${tool}")
    # -0 keeps the tool's own argv[0].
    file(GENERATE OUTPUT "${script}"
         CONTENT "#!/bin/sh\nexec ${emulator}-0 \"$<TARGET_FILE:${tool}>\" \"$<TARGET_FILE:${tool}>\" \"$@\"\n"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    string(TOUPPER "${tool}" name)
    set(TORVASK_${name}_COMMAND "${script}")
  endforeach()
  set(TORVASK_TOOLS_EMULATED ON)
endif()
