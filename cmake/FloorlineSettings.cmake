# Compile settings shared by every target of the project.
add_library(floorline_settings INTERFACE)
target_compile_features(floorline_settings INTERFACE cxx_std_20)
target_compile_options(floorline_settings INTERFACE
  -Wall -Wextra -Wpedantic -Wno-unused-parameter
  -finput-charset=UTF-8 -fexec-charset=UTF-8)
target_compile_definitions(floorline_settings INTERFACE
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_CAST_FROM_BYTEARRAY
  QT_USE_QSTRINGBUILDER)

# Adds a static, position-independent component library of the product.
#   floorline_component(<target> SOURCES ... [LIBS ...])
# The component joins the list that is linked into libfloorline.so.
function(floorline_component name)
  cmake_parse_arguments(FC "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${FC_SOURCES})
  set_target_properties(${name} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    AUTOMOC ON)
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>
    $<INSTALL_INTERFACE:include/floorline>)
  target_link_libraries(${name} PUBLIC floorline_settings ${FC_LIBS})
  set_property(GLOBAL APPEND PROPERTY FLOORLINE_COMPONENTS ${name})
endfunction()

# Adds a GoogleTest program registered with CTest.
#   floorline_test(<target> SOURCES ... [LIBS ...])
function(floorline_test name)
  cmake_parse_arguments(FT "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${FT_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE floorline_test_support ${FT_LIBS})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;FLOORLINE_CONFIG=${CMAKE_BINARY_DIR}/test-floorline.ini")
endfunction()
