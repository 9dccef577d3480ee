# Installs both libraries, the host's headers and the CMake package VoskStorage.
include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

install(TARGETS analysis_core storage EXPORT VoskStorage
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
)
install(DIRECTORY host-interfaces DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")

set(package_directory ${CMAKE_INSTALL_LIBDIR}/cmake/VoskStorage)
install(EXPORT VoskStorage NAMESPACE Vosk:: FILE VoskStorageConfig.cmake DESTINATION ${package_directory})
write_basic_package_version_file(VoskStorageConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VoskStorageConfigVersion.cmake DESTINATION ${package_directory})
