# Installs the build into a scratch prefix; checks that only public headers were installed and
# that they compile in an outside program.
include("${CMAKE_CURRENT_LIST_DIR}/PackageTestUtil.cmake")
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
fl_run("install" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")

set(include "${prefix}/include/floorline")
foreach(h platform/db/Database.h platform/db/Query.h hostdb/HostDb.h pallet/rules/CodigoBarras.h)
  if(NOT EXISTS "${include}/${h}")
    message(FATAL_ERROR "public header not installed: ${h}")
  endif()
endforeach()
file(GLOB_RECURSE leaked RELATIVE "${include}"
     "${include}/*Internal*.h" "${include}/*/testing/*" "${include}/platform/db/SqlTokenizer.h"
     "${include}/platform/db/OracleAdapter.h" "${include}/platform/db/SqliteDialect.h"
     "${include}/hostdb/Session.h" "${include}/hostdb/SqlUtil.h")
if(leaked)
  message(FATAL_ERROR "internal headers installed: ${leaked}")
endif()

fl_build_consumer("${CONSUMER_DIR}" "${WORK_DIR}/consumer" "${prefix}")
