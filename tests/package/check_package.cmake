# Installs the build into a scratch prefix, then configures, builds and runs outside programs
# that use find_package(floorline): one that builds a plant with hostdb and dlopens the plug-in,
# and one that uses only the database layer on a system where Qt's other modules are missing.
include("${CMAKE_CURRENT_LIST_DIR}/PackageTestUtil.cmake")
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
fl_run("install" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")

fl_build_consumer("${CONSUMER_DIR}" "${WORK_DIR}/consumer" "${prefix}")
execute_process(COMMAND "${WORK_DIR}/consumer/consumer" RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "DBSync found")
  message(FATAL_ERROR "the consumer failed: ${rc} ${out}")
endif()

# The database layer alone: Qt's Gui, Widgets and the rest are made unfindable for this consumer.
set(hide "")
foreach(m Gui Widgets Network SerialPort PrintSupport Test)
  list(APPEND hide "-DCMAKE_DISABLE_FIND_PACKAGE_Qt6${m}=ON")
endforeach()
fl_build_consumer("${CONSUMER_DB_DIR}" "${WORK_DIR}/consumer_db" "${prefix}" ${hide})
execute_process(COMMAND "${WORK_DIR}/consumer_db/db_consumer" RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "pallet\n")
  message(FATAL_ERROR "the database consumer failed: ${rc} ${out}")
endif()
# Its compile line has none of floorline's settings.
file(READ "${WORK_DIR}/consumer_db/build.ninja" ninja)
if(ninja MATCHES "QT_USE_QSTRINGBUILDER|-Wall|-Wextra|charset")
  message(FATAL_ERROR "floorline's compile settings reached the database consumer's compile line")
endif()

# Component requests on a system without Qt.
fl_run("configuring the component requests" ${CMAKE_COMMAND} -S "${CONSUMER_COMPONENTS_DIR}"
       -B "${WORK_DIR}/consumer_components" "-DCMAKE_PREFIX_PATH=${prefix}" -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON)

# No exported target carries compile options, definitions or link options; C++20 is required.
file(GLOB target_files "${prefix}/lib*/cmake/floorline/floorline-*-targets.cmake")
if(NOT target_files)
  message(FATAL_ERROR "no export files installed")
endif()
foreach(f IN LISTS target_files)
  file(READ "${f}" text)
  if(text MATCHES "(INTERFACE_COMPILE_OPTIONS|INTERFACE_COMPILE_DEFINITIONS|INTERFACE_LINK_OPTIONS|QT_USE_QSTRINGBUILDER|-W[a-z])")
    message(FATAL_ERROR "${f} hands consumers a build setting: ${CMAKE_MATCH_1}")
  endif()
  if(f MATCHES "fl_platform_db-targets" AND NOT text MATCHES "INTERFACE_COMPILE_FEATURES \"cxx_std_20\"")
    message(FATAL_ERROR "${f} lacks the C++20 requirement")
  endif()
endforeach()
