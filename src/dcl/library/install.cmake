# libdcl installed: the header, both libraries, dcl.pc and dcl-static.pc for
# pkg-config, and the CMake package (lib/cmake/dcl) for find_package(dcl).
include(CMakePackageConfigHelpers)

set_target_properties(dcl_static PROPERTIES EXPORT_NAME dcl_static)
set_target_properties(dcl_shared PROPERTIES EXPORT_NAME dcl_shared)
# A C program that links the static library needs the C++ runtime it uses.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND APPLE)
  set(DCL_STATIC_LIBS "-lc++")
  set(cxx_runtime c++)
else()
  set(DCL_STATIC_LIBS "-lstdc++")
  set(cxx_runtime stdc++)
endif()
target_link_libraries(dcl_static INTERFACE ${cxx_runtime})

install(TARGETS dcl_static dcl_shared EXPORT dclTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${DCL_INCLUDE}/dcl.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The .pc files find the prefix from where they lie, so that an unpacked
# release archive works wherever it is.
file(RELATIVE_PATH DCL_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
string(REGEX REPLACE "/$" "" DCL_PC_TO_PREFIX "${DCL_PC_TO_PREFIX}")
foreach(pc dcl dcl-static)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/library/${pc}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

set(dcl_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/dcl)
install(EXPORT dclTargets NAMESPACE dcl:: DESTINATION ${dcl_cmake_dir})
configure_package_config_file(${CMAKE_CURRENT_SOURCE_DIR}/library/dclConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/dclConfig.cmake INSTALL_DESTINATION ${dcl_cmake_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/dclConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/dclConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/dclConfigVersion.cmake
        DESTINATION ${dcl_cmake_dir})
