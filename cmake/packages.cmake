# wizard_package(NAME DEPS...): one static library per folder under src/, its
# sources globbed so that adding a file needs no edit here. Files ending in
# _windows.cpp are built only for Windows, _posix.cpp only elsewhere.
function(wizard_package name)
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(WIN32)
    list(FILTER srcs EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER srcs EXCLUDE REGEX "_windows\\.cpp$")
  endif()
  if(NOT srcs)
    # A package with no code yet still takes part in the dependency graph.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# wizard_tests(NAME DEPS...): one GoogleTest binary per folder under tests/,
# built from every *_test.cpp there; test cases are listed when ctest runs.
function(wizard_tests name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE
    WIZARD_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    WIZARD_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    WIZARD_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# wizard_loaded_lib(TARGET MACRO FILE INCLUDES...): TARGET uses a library it
# opens the first time it needs it (base/dynlib.h) rather than one linked
# into the program, so the program starts without loading it: MACRO becomes
# the name the loader opens it by (the file's soname on Linux, e.g.
# libcurl.so.4 for libcurl.so.4.8.0), and TARGET gets its headers only.
function(wizard_loaded_lib target macro file)
  if(NOT file OR NOT EXISTS "${file}")
    message(FATAL_ERROR "${macro}: no library file found (\"${file}\")")
  endif()
  file(REAL_PATH "${file}" real)
  get_filename_component(name "${real}" NAME)
  if(WIN32)
    get_filename_component(stem "${file}" NAME_WE)
    set(name "${stem}.dll")
  elseif(name MATCHES "^(lib[^.]+\\.so\\.[0-9]+)")
    set(name "${CMAKE_MATCH_1}")
  elseif(name MATCHES "^(lib[^.]+\\.[0-9]+)\\..*dylib$")
    set(name "${CMAKE_MATCH_1}.dylib")
  endif()
  target_compile_definitions(${target} PRIVATE ${macro}="${name}")
  target_include_directories(${target} SYSTEM PRIVATE ${ARGN})
  target_link_libraries(${target} PUBLIC ${CMAKE_DL_LIBS})
endfunction()
