# Installs the product, the component libraries, hostdb and their headers, with a package config
# so that an outside program can find_package(floorline) and link floorline::floorline (the
# shared library with the host entry points), floorline::hostdb or the static components.
include(CMakePackageConfigHelpers)

get_property(_components GLOBAL PROPERTY FLOORLINE_COMPONENTS)
set(_install_targets floorline floorline_settings ${_components})
if(TARGET fl_hostdb)
  list(APPEND _install_targets fl_hostdb)
endif()

install(TARGETS ${_install_targets}
  EXPORT floorlineTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY "${PROJECT_SOURCE_DIR}/src/"
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/floorline FILES_MATCHING PATTERN "*.h")
if(EXISTS "${PROJECT_SOURCE_DIR}/hostdb")
  install(DIRECTORY "${PROJECT_SOURCE_DIR}/hostdb/"
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/floorline/hostdb FILES_MATCHING PATTERN "*.h")
endif()
install(EXPORT floorlineTargets NAMESPACE floorline:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/floorline)

configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/floorlineConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/floorlineConfig.cmake"
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/floorline)
write_basic_package_version_file("${PROJECT_BINARY_DIR}/floorlineConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/floorlineConfig.cmake" "${PROJECT_BINARY_DIR}/floorlineConfigVersion.cmake"
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/floorline)
