# Installs the product, the component libraries, hostdb and their public headers, with a CMake
# package so that an outside program can
#   find_package(floorline REQUIRED COMPONENTS db hostdb)
# and link floorline::floorline (the plug-in with the host entry points), floorline::fl_hostdb
# or the static components. Each installed target is a component of the package with an export
# file of its own, and the package config finds only the Qt modules (and other packages) that
# the requested targets and the targets they link need. See docs/packaging.md.
#
# Install components (also the Debian packages, see FloorlinePackage.cmake): "runtime" holds the
# plug-in and the programs, "dev" the headers, static libraries and the CMake package.
include(CMakePackageConfigHelpers)
set(FLOORLINE_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/floorline)

get_property(_fl_targets GLOBAL PROPERTY FLOORLINE_COMPONENTS)
if(TARGET fl_hostdb)
  list(APPEND _fl_targets fl_hostdb)
endif()
list(APPEND _fl_targets floorline)

# What one target links once installed: the package's own targets, Qt modules and other imported
# targets. Build-only items ($<BUILD_INTERFACE:...>, e.g. floorline_settings) are left out.
function(_floorline_link_items target out_links out_qt out_ext)
  get_target_property(items ${target} INTERFACE_LINK_LIBRARIES)
  set(links "")
  set(qt "")
  set(ext "")
  foreach(item IN LISTS items)
    if(NOT item OR item MATCHES "^\\$<BUILD_INTERFACE:")
      continue()
    endif()
    if(item MATCHES "^\\$<(LINK_ONLY|INSTALL_INTERFACE):(.+)>$")
      set(item "${CMAKE_MATCH_2}")
    endif()
    if(item MATCHES "^\\$<" OR NOT TARGET "${item}")
      continue() # plain library names (dl, m) need nothing found
    endif()
    get_target_property(aliased "${item}" ALIASED_TARGET)
    if(aliased)
      set(item "${aliased}")
    endif()
    if(item IN_LIST _fl_targets OR item STREQUAL "floorline_settings")
      list(APPEND links "${item}")
    elseif(item MATCHES "^Qt6?::(.+)$")
      list(APPEND qt "${CMAKE_MATCH_1}")
    else()
      list(APPEND ext "${item}")
    endif()
  endforeach()
  list(REMOVE_ITEM links floorline_settings)
  list(REMOVE_DUPLICATES links)
  list(REMOVE_DUPLICATES qt)
  list(REMOVE_DUPLICATES ext)
  set(${out_links} "${links}" PARENT_SCOPE)
  set(${out_qt} "${qt}" PARENT_SCOPE)
  set(${out_ext} "${ext}" PARENT_SCOPE)
endfunction()

# Targets and export files. floorline_settings carries only the C++20 requirement once
# installed; it is exported for targets that link it directly.
install(TARGETS floorline_settings EXPORT floorline-floorline_settings)
install(EXPORT floorline-floorline_settings FILE floorline-floorline_settings-targets.cmake
  NAMESPACE floorline:: DESTINATION ${FLOORLINE_CMAKE_INSTALL_DIR} COMPONENT dev)
set(_fl_all_ext "")
foreach(t IN LISTS _fl_targets)
  install(TARGETS ${t} EXPORT floorline-${t}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  install(EXPORT floorline-${t} FILE floorline-${t}-targets.cmake
    NAMESPACE floorline:: DESTINATION ${FLOORLINE_CMAKE_INSTALL_DIR} COMPONENT dev)
  _floorline_link_items(${t} _fl_links_${t} _fl_qt_${t} _fl_ext_${t})
  list(APPEND _fl_all_ext ${_fl_ext_${t}})
endforeach()
list(REMOVE_DUPLICATES _fl_all_ext)

# The targets in an order where each comes after the targets it links (the order the package
# config loads their export files in).
set(_fl_order "")
set(_fl_remaining ${_fl_targets})
while(_fl_remaining)
  set(_fl_progress FALSE)
  foreach(t IN LISTS _fl_remaining)
    set(_fl_ready TRUE)
    foreach(d IN LISTS _fl_links_${t})
      if(NOT d IN_LIST _fl_order)
        set(_fl_ready FALSE)
      endif()
    endforeach()
    if(_fl_ready)
      list(APPEND _fl_order ${t})
      list(REMOVE_ITEM _fl_remaining ${t})
      set(_fl_progress TRUE)
    endif()
  endforeach()
  if(NOT _fl_progress)
    message(FATAL_ERROR "floorline package: the installed targets link each other in a cycle: ${_fl_remaining}")
  endif()
endwhile()

# The table the package config reads, and the finding of each imported target used.
set(FLOORLINE_PACKAGE_TABLE "set(_floorline_all_targets \"${_fl_order}\")\n")
foreach(t IN LISTS _fl_order)
  string(APPEND FLOORLINE_PACKAGE_TABLE
    "set(_floorline_links_${t} \"${_fl_links_${t}}\")\n"
    "set(_floorline_qt_${t} \"${_fl_qt_${t}}\")\n"
    "set(_floorline_ext_${t} \"${_fl_ext_${t}}\")\n")
endforeach()
set(FLOORLINE_PACKAGE_FIND "")
foreach(dep IN LISTS _fl_all_ext)
  get_property(code GLOBAL PROPERTY "FLOORLINE_FIND_${dep}")
  if(NOT code)
    message(WARNING "floorline package: installed targets link ${dep}, which consumers cannot find: "
                    "register it with floorline_package_dependency(${dep} \"find_dependency(...)\")")
    continue()
  endif()
  string(APPEND FLOORLINE_PACKAGE_FIND "if(\"${dep}\" IN_LIST _floorline_ext AND NOT TARGET ${dep})\n  ${code}\nendif()\n")
endforeach()

# Public headers (see floorline_public_headers in FloorlineSettings.cmake).
get_property(_fl_headers GLOBAL PROPERTY FLOORLINE_PUBLIC_HEADERS)
get_property(_fl_private_headers GLOBAL PROPERTY FLOORLINE_PRIVATE_HEADERS)
list(REMOVE_DUPLICATES _fl_headers)
foreach(entry IN LISTS _fl_headers)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 base)
  list(GET entry 1 header)
  if(header IN_LIST _fl_private_headers)
    continue()
  endif()
  file(RELATIVE_PATH rel "${base}" "${header}")
  get_filename_component(rel_dir "${rel}" DIRECTORY)
  install(FILES "${header}" DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/floorline/${rel_dir} COMPONENT dev)
endforeach()

configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/floorlineConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/floorlineConfig.cmake"
  INSTALL_DESTINATION ${FLOORLINE_CMAKE_INSTALL_DIR})
write_basic_package_version_file("${PROJECT_BINARY_DIR}/floorlineConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/floorlineConfig.cmake" "${PROJECT_BINARY_DIR}/floorlineConfigVersion.cmake"
  DESTINATION ${FLOORLINE_CMAKE_INSTALL_DIR} COMPONENT dev)

# install/strip (and cpack, CPACK_STRIP_FILES) strips programs and the plug-in only; the static
# libraries lose their debugging sections here, as Debian ships them, keeping their symbols.
set(_fl_archives "")
foreach(t IN LISTS _fl_targets)
  get_target_property(type ${t} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    list(APPEND _fl_archives "$<TARGET_FILE_NAME:${t}>")
  endif()
endforeach()
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(a ${_fl_archives})
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/\${a}\")
    endforeach()
  endif()" COMPONENT dev)
