# Compile settings shared by every target of the project.
#
# They are build settings only: the warnings, the charset flags and the Qt definitions (among
# them QT_USE_QSTRINGBUILDER, which turns a consumer's `auto s = a + b` into a dangling
# QStringBuilder) are wrapped in BUILD_INTERFACE, so they reach the targets of this build tree
# (components, tests, tools) but never a program that uses the installed package. What a
# consumer does need, C++20, is a compile feature and is exported.
add_library(floorline_settings INTERFACE)
target_compile_features(floorline_settings INTERFACE cxx_std_20)
target_compile_options(floorline_settings INTERFACE
  $<BUILD_INTERFACE:-Wall;-Wextra;-Wpedantic;-Wno-unused-parameter>
  $<BUILD_INTERFACE:-finput-charset=UTF-8;-fexec-charset=UTF-8>)
target_compile_definitions(floorline_settings INTERFACE
  $<BUILD_INTERFACE:QT_NO_NARROWING_CONVERSIONS_IN_CONNECT;QT_NO_CAST_FROM_BYTEARRAY;QT_USE_QSTRINGBUILDER>)

# Adds a static, position-independent component library of the product.
#   floorline_component(<target> SOURCES ... [LIBS ...]
#                       [PUBLIC_HEADERS <h>...] [PRIVATE_HEADERS <h>...])
# The component joins the list that is linked into libfloorline.so and is installed (with its
# headers) as floorline::<target>, a component of the CMake package.
#
# Installed headers: by default every *.h in the folders holding the component's sources, except
# files named *Internal*.h and those in a testing/ folder. PRIVATE_HEADERS leaves more out;
# PUBLIC_HEADERS names the only headers to install instead (new headers then stay private until
# listed). Paths are relative to the current source folder. A public header may include only
# public headers: the package_headers test compiles the installed headers in an outside program.
function(floorline_component name)
  cmake_parse_arguments(FC "" "" "SOURCES;LIBS;PUBLIC_HEADERS;PRIVATE_HEADERS" ${ARGN})
  add_library(${name} STATIC ${FC_SOURCES})
  set_target_properties(${name} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    AUTOMOC ON)
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/floorline>)
  target_compile_features(${name} PUBLIC cxx_std_20)
  target_link_libraries(${name} PUBLIC $<BUILD_INTERFACE:floorline_settings> ${FC_LIBS})
  set_property(GLOBAL APPEND PROPERTY FLOORLINE_COMPONENTS ${name})

  if(FC_PUBLIC_HEADERS)
    set(args HEADERS ${FC_PUBLIC_HEADERS})
  else()
    set(dirs "")
    foreach(src IN LISTS FC_SOURCES)
      get_filename_component(dir "${src}" DIRECTORY)
      if(NOT dir)
        set(dir .)
      endif()
      list(APPEND dirs "${dir}")
    endforeach()
    list(REMOVE_DUPLICATES dirs)
    set(args FOLDERS ${dirs})
  endif()
  floorline_public_headers(BASE "${PROJECT_SOURCE_DIR}/src" ${args} PRIVATE_HEADERS ${FC_PRIVATE_HEADERS})
endfunction()

# Records headers to install under include/floorline/<path relative to BASE>.
#   floorline_public_headers(BASE <dir> [HEADERS <h>...] [FOLDERS <dir>...] [PRIVATE_HEADERS <h>...])
# FOLDERS adds every *.h of those folders (not their subfolders) except *Internal*.h and testing/
# files; HEADERS adds the files named. A header made private here stays private even when another
# call would add it. Relative paths are taken from the current source folder. The install rules
# are written once at the end of the configuration (cmake/FloorlineInstall.cmake).
function(floorline_public_headers)
  cmake_parse_arguments(FH "" "BASE" "HEADERS;FOLDERS;PRIVATE_HEADERS" ${ARGN})
  set(found "")
  foreach(dir IN LISTS FH_FOLDERS)
    get_filename_component(dir "${dir}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${dir}" NORMALIZE in_sources)
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${dir}" NORMALIZE in_build)
    get_filename_component(dir_name "${dir}" NAME)
    if(NOT in_sources OR in_build OR dir_name STREQUAL "testing") # generated or test-only sources
      continue()
    endif()
    file(GLOB in_dir CONFIGURE_DEPENDS "${dir}/*.h")
    list(FILTER in_dir EXCLUDE REGEX "Internal[^/]*\\.h$")
    list(APPEND found ${in_dir})
  endforeach()
  foreach(h IN LISTS FH_HEADERS)
    get_filename_component(h "${h}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT EXISTS "${h}")
      message(FATAL_ERROR "floorline_public_headers: no such header: ${h}")
    endif()
    list(APPEND found "${h}")
  endforeach()
  set(private "")
  foreach(h IN LISTS FH_PRIVATE_HEADERS)
    get_filename_component(h "${h}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND private "${h}")
  endforeach()
  foreach(h IN LISTS found)
    set_property(GLOBAL APPEND PROPERTY FLOORLINE_PUBLIC_HEADERS "${FH_BASE}|${h}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY FLOORLINE_PRIVATE_HEADERS ${private})
endfunction()

# How a consumer's find_package finds a target this package's targets link. Qt modules are found
# together (find_dependency(Qt6 COMPONENTS ...)); anything else is listed here, and a component
# that links another imported target registers it:
#   floorline_package_dependency(PkgConfig::ZINT "find_dependency(PkgConfig)
#     pkg_check_modules(ZINT REQUIRED IMPORTED_TARGET zint)")
function(floorline_package_dependency target code)
  set_property(GLOBAL PROPERTY "FLOORLINE_FIND_${target}" "${code}")
endfunction()
floorline_package_dependency(SQLite::SQLite3 "find_dependency(SQLite3)")
floorline_package_dependency(PostgreSQL::PostgreSQL "find_dependency(PostgreSQL)")
floorline_package_dependency(Threads::Threads "find_dependency(Threads)")
floorline_package_dependency(ZLIB::ZLIB "find_dependency(ZLIB)")
floorline_package_dependency(Cups::Cups "find_dependency(Cups)")

# Installs a roff man page (name.N) into share/man/manN, gzipped as Debian installs them.
#   floorline_man_page(<file>)
function(floorline_man_page page)
  get_filename_component(page "${page}" ABSOLUTE)
  get_filename_component(name "${page}" NAME)
  string(REGEX MATCH "[1-9]$" section "${name}")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${name}")
  add_custom_command(OUTPUT "${out}.gz"
    COMMAND ${CMAKE_COMMAND} -E copy "${page}" "${out}"
    COMMAND gzip -9nf "${out}"
    DEPENDS "${page}" VERBATIM)
  add_custom_target(man-${name} ALL DEPENDS "${out}.gz")
  install(FILES "${out}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

# Adds a GoogleTest program registered with CTest. PG: its tests use the suite's PostgreSQL
# cluster (tests/support/PgCluster.h; the CTest fixture "pg_cluster").
#   floorline_test(<target> [PG] SOURCES ... [LIBS ...])
string(MD5 _floorline_build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${_floorline_build_hash}" 0 12 _floorline_build_hash)
set(FLOORLINE_PG_CLUSTER_DIR "/tmp/floorline-pg-${_floorline_build_hash}")
function(floorline_test name)
  cmake_parse_arguments(FT "PG" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${FT_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE floorline_test_support ${FT_LIBS})
  set(env "QT_QPA_PLATFORM=offscreen;FLOORLINE_CONFIG=${CMAKE_BINARY_DIR}/test-floorline.ini")
  set(extra)
  if(FT_PG)
    target_link_libraries(${name} PRIVATE floorline_test_pg)
    list(APPEND env "FLOORLINE_PG_CLUSTER=${FLOORLINE_PG_CLUSTER_DIR}")
    set(extra FIXTURES_REQUIRED pg_cluster)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "${env}" ${extra})
endfunction()
