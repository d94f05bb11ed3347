# Builds the Debian packages from the built tree with cpack, checks what each holds and depends
# on, extracts both into a scratch root (dpkg-deb -x: nothing is installed on the system) and
# builds and runs an outside program against the extracted files.
include("${CMAKE_CURRENT_LIST_DIR}/PackageTestUtil.cmake")
file(REMOVE_RECURSE "${WORK_DIR}")
fl_run("cpack" "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK_DIR}/packages")

file(GLOB runtime_deb "${WORK_DIR}/packages/floorline_*.deb")
file(GLOB dev_deb "${WORK_DIR}/packages/floorline-dev_*.deb")
if(NOT runtime_deb OR NOT dev_deb)
  message(FATAL_ERROR "cpack made no floorline and floorline-dev packages")
endif()

function(deb_field deb field out)
  execute_process(COMMAND dpkg-deb -f "${deb}" ${field} OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
function(deb_files deb out)
  execute_process(COMMAND dpkg-deb -c "${deb}" OUTPUT_VARIABLE listing)
  set(${out} "${listing}" PARENT_SCOPE)
endfunction()

# Dependencies: the runtime's come from dpkg-shlibdeps, the -dev package's name what a consumer's
# find_package(floorline) looks for.
deb_field("${runtime_deb}" Depends runtime_depends)
deb_field("${runtime_deb}" Version version)
foreach(p libc6 libqt6core6 libqt6widgets6 libqt6serialport6 libsqlite3-0)
  if(NOT runtime_depends MATCHES "(^|, )${p}( |,|$)")
    message(FATAL_ERROR "floorline does not depend on ${p}: ${runtime_depends}")
  endif()
endforeach()
deb_field("${dev_deb}" Depends dev_depends)
foreach(p "floorline \\(= ${version}\\)" qt6-base-dev qt6-serialport-dev libsqlite3-dev)
  if(NOT dev_depends MATCHES "${p}")
    message(FATAL_ERROR "floorline-dev does not depend on ${p}: ${dev_depends}")
  endif()
endforeach()

# Contents: programs, plug-in and man page in floorline; headers, static libraries and the CMake
# package in floorline-dev; no internal header in either.
deb_files("${runtime_deb}" runtime_files)
deb_files("${dev_deb}" dev_files)
string(REGEX REPLACE "-[^-]*$" "" upstream "${version}")
string(REPLACE "." "\\." upstream "${upstream}")
foreach(f "usr/bin/floorline-host\n" "usr/bin/floorline-plant\n" "usr/lib[^ ]*/libfloorline\\.so\\.0 -> "
          "usr/lib[^ ]*/libfloorline\\.so\\.${upstream}\n" "usr/share/man/man1/floorline-host\\.1\\.gz\n"
          "usr/share/man/man1/floorline-plant\\.1\\.gz\n")
  if(NOT runtime_files MATCHES "\\./${f}")
    message(FATAL_ERROR "floorline lacks ${f}:\n${runtime_files}")
  endif()
endforeach()
foreach(f "usr/include/floorline/platform/db/Query\\.h\n" "usr/include/floorline/hostdb/HostDb\\.h\n"
          "usr/lib[^ ]*/libfl_platform_db\\.a\n" "usr/lib[^ ]*/libfl_hostdb\\.a\n"
          "usr/lib[^ ]*/libfloorline\\.so -> " "usr/lib[^ ]*/cmake/floorline/floorlineConfig\\.cmake\n")
  if(NOT dev_files MATCHES "\\./${f}")
    message(FATAL_ERROR "floorline-dev lacks ${f}:\n${dev_files}")
  endif()
endforeach()
if(runtime_files MATCHES "usr/include/|\\.a\n" OR dev_files MATCHES "usr/bin/")
  message(FATAL_ERROR "files in the wrong package:\n${runtime_files}\n${dev_files}")
endif()
if(dev_files MATCHES "(Internal[^/\n]*\\.h|SqlTokenizer\\.h|/testing/)")
  message(FATAL_ERROR "floorline-dev installs an internal header: ${CMAKE_MATCH_1}")
endif()

set(root "${WORK_DIR}/root")
fl_run("extracting floorline" dpkg-deb -x "${runtime_deb}" "${root}")
fl_run("extracting floorline-dev" dpkg-deb -x "${dev_deb}" "${root}")
fl_run("floorline-plant --help" "${root}/usr/bin/floorline-plant" --help)

fl_build_consumer("${CONSUMER_DIR}" "${WORK_DIR}/consumer" "${root}/usr")
execute_process(COMMAND "${WORK_DIR}/consumer/consumer" RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "DBSync found")
  message(FATAL_ERROR "the consumer of the extracted packages failed: ${rc} ${out}")
endif()
