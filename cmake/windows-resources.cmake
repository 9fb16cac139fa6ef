# Each Windows program carries a manifest (long paths, the versions of
# Windows it was made for, no elevation) and a version resource, both made
# from cmake/windows/ with the project's version.
function(torvask_windows_resources target description)
  set(TOOL ${target})
  set(DESCRIPTION "${description}")
  set(MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/program.manifest.in ${MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/program.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  # The resource is made again when the manifest changes.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}.rc PROPERTIES OBJECT_DEPENDS ${MANIFEST})
endfunction()

if(WIN32)
  enable_language(RC)
  torvask_windows_resources(torvask "Unpacks a DOS big-file set")
  torvask_windows_resources(bigfile "Packs, lists, tests and extracts big-file sets")
endif()
