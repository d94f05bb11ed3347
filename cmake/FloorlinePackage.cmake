# Debian packages of an already built tree:
#   cpack -G DEB --config build/CPackConfig.cmake -B build/packages
# floorline      libfloorline.so, floorline-host, floorline-plant, the man page. Its Depends
#                come from dpkg-shlibdeps (Qt, SQLite, libc...).
# floorline-dev  the public headers, the static component libraries, fl_hostdb and the CMake
#                package; depends on the runtime package of the same version and on the -dev
#                packages a consumer's find_package(floorline) looks for.
set(CPACK_PACKAGE_NAME floorline)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "floorline maintainers <floorline@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME floorline)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
# Each description's first line is the package's synopsis.
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "Shop-floor plug-in library of a meat-processing plant
libfloorline.so is loaded by the plant's business application, which hands it its database connection and opens the pallet screen. With the demo host floorline-host and the demo plant builder floorline-plant.")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME floorline-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# A component that links another system library (CUPS, zint...) adds its -dev package here; the
# runtime package's dependency on the library itself comes from dpkg-shlibdeps.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
  "floorline (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}), qt6-base-dev, qt6-serialport-dev, libsqlite3-dev, libpq-dev, libcups2-dev, libzint-dev")
set(CPACK_DEBIAN_DEV_DESCRIPTION "Shop-floor plug-in library of a meat-processing plant (development files)
Public headers, static component libraries, the plant database stand-in and the CMake package for find_package(floorline).")
# The package is built in a test of every run: fast compression over the smallest file.
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
# Programs and the plug-in without their debugging symbols, as Debian ships them.
set(CPACK_STRIP_FILES ON)

include(CPack)
