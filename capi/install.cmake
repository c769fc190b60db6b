# What `cmake --install` puts into a prefix, and nothing else: the public headers in
# include/blockdct/, the static and shared libraries, the CMake package (find_package(blockdct
# CONFIG): blockdct::blockdct, the shared library, and blockdct::blockdct_static) with its
# version file, and blockdct.pc for pkg-config. Every other target stays out of the install.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
set(BLOCKDCT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/blockdct)

set_target_properties(blockdct_shared PROPERTIES EXPORT_NAME blockdct)
set_target_properties(blockdct_static PROPERTIES EXPORT_NAME blockdct_static)
foreach(target blockdct_shared blockdct_static)
  target_include_directories(${target} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endforeach()
install(TARGETS blockdct_shared blockdct_static EXPORT blockdctTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The C interface and the C++ one; the library's internal headers stay in the tree.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/blockdct.h ${PROJECT_SOURCE_DIR}/transform/block_transform.h
              ${PROJECT_SOURCE_DIR}/transform/codec.h ${PROJECT_SOURCE_DIR}/transform/block.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/blockdct)
install(EXPORT blockdctTargets NAMESPACE blockdct:: DESTINATION ${BLOCKDCT_CMAKE_DIR})

configure_package_config_file(${CMAKE_CURRENT_SOURCE_DIR}/blockdctConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/blockdctConfig.cmake
                              INSTALL_DESTINATION ${BLOCKDCT_CMAKE_DIR})
# Within one major version the ABI holds, as the SONAME says.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/blockdctConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/blockdctConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/blockdctConfigVersion.cmake
        DESTINATION ${BLOCKDCT_CMAKE_DIR})

# pkg-config: paths from the prefix the file is installed under, so that the prefix may move.
# A static link needs the C++ runtime as well.
file(RELATIVE_PATH pc_to_prefix ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
set(BLOCKDCT_PC_PREFIX "\${pcfiledir}/${pc_to_prefix}")
string(REGEX REPLACE "/$" "" BLOCKDCT_PC_PREFIX "${BLOCKDCT_PC_PREFIX}")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/blockdct.pc.in ${CMAKE_CURRENT_BINARY_DIR}/blockdct.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/blockdct.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
