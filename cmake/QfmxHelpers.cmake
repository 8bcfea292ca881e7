# Warnings and sanitizers for every target of the project.
set(QFMX_WARNINGS -Wall -Wextra)
if(QFMX_SANITIZE AND QFMX_TSAN)
  message(FATAL_ERROR "QFMX_SANITIZE and QFMX_TSAN exclude each other")
endif()
if(QFMX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(QFMX_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
# The debug information of the objects: "full" for a developer's debugger; "lines" (the line
# tables and function names that the sanitizers' reports and the crash log's call stack need)
# for the builds of the test run, which are made to be run once and thrown away: they compile a
# sixth faster and take a fraction of the disk and of the compiler cache.
set(QFMX_DEBUG_INFO full CACHE STRING "Debug information of the objects: full or lines")
set_property(CACHE QFMX_DEBUG_INFO PROPERTY STRINGS full lines)
if(QFMX_DEBUG_INFO STREQUAL "lines")
  add_compile_options(-g1)
elseif(QFMX_DEBUG_INFO STREQUAL "full")
  add_compile_options(-g)
else()
  message(FATAL_ERROR "QFMX_DEBUG_INFO is full or lines, not ${QFMX_DEBUG_INFO}")
endif()
# Linking the test programs with their debug information is a large part of a build; mold,
# where it is installed, does it many times faster than the default linker (2 s against 32 s
# for the largest test program). The programs' debug information is compressed: a build folder
# of the sanitizers' build takes a fifth less of the disk.
option(QFMX_MOLD "Link with mold where it is installed" ON)
if(QFMX_MOLD)
  find_program(QFMX_MOLD_LINKER ld.mold)
  if(QFMX_MOLD_LINKER)
    add_link_options(-fuse-ld=mold)
  endif()
endif()
add_link_options(-Wl,--compress-debug-sections=zlib)
# GCC 12's SLP vectorizer drops the narrowing to float when it packs two such values into one
# register (a single-precision coordinate pair came back as the unrounded doubles in Release
# builds only); the loop vectorizer is not affected and stays on.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-fno-tree-slp-vectorize)
endif()

# qfmx_library(<name> [LINKS ...]): one library per folder, built from every .cpp in it.
# The target is qfmx_<name>; the folder is on the include path of whoever links it.
function(qfmx_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return() # a folder whose first unit has not been written yet
  endif()
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(qfmx_${name} STATIC ${sources} ${headers})
  target_include_directories(qfmx_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  # The headers are C++20: whoever links the library, also from another project, compiles so.
  target_compile_features(qfmx_${name} PUBLIC cxx_std_20)
  target_compile_options(qfmx_${name} PRIVATE ${QFMX_WARNINGS})
  qfmx_existing_links(links ${ARG_LINKS})
  target_link_libraries(qfmx_${name} PUBLIC ${links})
endfunction()

# Drops project libraries (qfmx_*) that do not exist (yet) from a link list; every other
# name is kept, so a misspelt outside library still fails loudly.
function(qfmx_existing_links out)
  set(result "")
  foreach(lib IN LISTS ARGN)
    if(lib MATCHES "^qfmx_" AND NOT TARGET ${lib})
      continue()
    endif()
    list(APPEND result ${lib})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# qfmx_tests(<name> [LINKS ...] [LABELS ...] [COST <seconds>] [PROPERTIES <name> <value> ...]):
# one test program per test folder, from every *_test.cpp in it; each GoogleTest case becomes
# one CTest test. COST is for a folder whose tests take much longer than the others: ctest
# starts the costliest first, so that they run beside the short ones instead of after them (a
# fresh build folder has no times of earlier runs to go by). PROPERTIES go on each of its tests
# (values without ";").
function(qfmx_tests name)
  cmake_parse_arguments(ARG "" "COST" "LINKS;LABELS;PROPERTIES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  qfmx_existing_links(links ${ARG_LINKS})
  set(target test_${name})
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE ${QFMX_WARNINGS})
  target_link_libraries(${target} PRIVATE qfmx_testsupport_nomain ${links} GTest::gtest GTest::gmock)
  set_property(GLOBAL APPEND PROPERTY QFMX_TEST_PROGRAMS ${target})
  # The folders and programs a test program needs go into a header of its own, made by the
  # build, which only the files that use them include: kept off the command line of every
  # other file, they leave those files' objects the same in a clone in another folder, and the
  # compiler cache shares them. FixturePath finds the fixtures through a small made file.
  set(paths_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_paths)
  file(GENERATE OUTPUT ${paths_dir}/QfmxTestPaths.h
       CONTENT "// Made by the build: the paths of ${target}.\n#pragma once\n$<JOIN:$<TARGET_GENEX_EVAL:${target},$<TARGET_PROPERTY:${target},QFMX_TEST_PATHS>>,\n>\n")
  file(GENERATE OUTPUT ${paths_dir}/QfmxFixturesDir.cpp
       CONTENT "// Made by the build.\nconst char* QfmxFixturesDir() { return \"${CMAKE_CURRENT_SOURCE_DIR}/fixtures\"; }\n")
  target_sources(${target} PRIVATE ${paths_dir}/QfmxFixturesDir.cpp)
  set_source_files_properties(${paths_dir}/QfmxFixturesDir.cpp PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  target_include_directories(${target} PRIVATE ${paths_dir})
  qfmx_test_paths(${target} QFMX_FIXTURES_DIR "${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
  # The labels go on the folder, which gives them to every test in it: passed through the
  # discovery's PROPERTIES, a list like "model;tsan" is flattened, so "tsan" became a stray
  # property name and "ctest -L tsan" found no test at all.
  set_property(DIRECTORY APPEND PROPERTY LABELS ${name} ${ARG_LABELS})
  # A test folder below a labelled one carries that folder's labels too (tests/areacatalog/map
  # runs with the areacatalog tests); qfmx_tsan_tests builds what "ctest -L tsan" runs.
  set(labels ${ARG_LABELS})
  get_directory_property(parent PARENT_DIRECTORY)
  while(parent)
    get_property(parent_labels DIRECTORY ${parent} PROPERTY LABELS)
    list(APPEND labels ${parent_labels})
    get_property(parent DIRECTORY ${parent} PROPERTY PARENT_DIRECTORY)
  endwhile()
  if("tsan" IN_LIST labels)
    set_property(GLOBAL APPEND PROPERTY QFMX_TSAN_TESTS ${target})
  endif()
  set(cost "")
  if(ARG_COST)
    set(cost COST ${ARG_COST})
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               ${cost} ${ARG_PROPERTIES})
endfunction()

# qfmx_test_paths(<test target> <NAME> <path> [<NAME> <path> ...]): macros with a path for the
# files of a test program that include "QfmxTestPaths.h"; a path may be a generator expression
# ($<TARGET_FILE:...>).
function(qfmx_test_paths target)
  set(args ${ARGN})
  list(LENGTH args n)
  math(EXPR odd "${n} % 2")
  if(n EQUAL 0 OR odd)
    message(FATAL_ERROR "qfmx_test_paths(${target}): pairs of a name and a path")
  endif()
  while(args)
    list(POP_FRONT args name value)
    set_property(TARGET ${target} APPEND PROPERTY QFMX_TEST_PATHS "#define ${name} \"${value}\"")
  endwhile()
endfunction()

# qfmx_link_kinds(<target> <out_qt> <out_gui> <out_widgets> <out_gtest>): whether Qt Core, Qt Gui,
# Qt Widgets and GoogleTest are among what a target's files are compiled against: the targets it
# links and, through their interfaces, the ones those pass on (what a static library links only
# to link it adds no headers). Meant for the end of the configuration, when every link is known.
function(qfmx_link_kinds target out_qt out_gui out_widgets out_gtest)
  set(qt OFF)
  set(gui OFF)
  set(widgets OFF)
  set(gtest OFF)
  get_target_property(todo ${target} LINK_LIBRARIES)
  if(NOT todo)
    set(todo "")
  endif()
  set(seen "")
  while(todo)
    list(POP_FRONT todo item)
    if(item MATCHES "^\\$<" OR NOT TARGET ${item} OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(real ${item} ALIASED_TARGET)
    if(real)
      set(item ${real})
    endif()
    if(item STREQUAL "Qt6::Core")
      set(qt ON)
    elseif(item STREQUAL "Qt6::Gui")
      set(gui ON)
    elseif(item STREQUAL "Qt6::Widgets")
      set(widgets ON)
    elseif(item MATCHES "^GTest::")
      set(gtest ON)
    endif()
    get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
    if(next)
      list(APPEND todo ${next})
    endif()
  endwhile()
  set(${out_qt} ${qt} PARENT_SCOPE)
  set(${out_gui} ${gui} PARENT_SCOPE)
  set(${out_widgets} ${widgets} PARENT_SCOPE)
  set(${out_gtest} ${gtest} PARENT_SCOPE)
endfunction()

# Every test program gets the main of its kind (see tests/support): with widgets among what it
# links, the one that makes a QApplication.
function(qfmx_finish_tests)
  get_property(programs GLOBAL PROPERTY QFMX_TEST_PROGRAMS)
  foreach(target IN LISTS programs)
    qfmx_link_kinds(${target} qt gui widgets gtest)
    if(widgets)
      target_link_libraries(${target} PRIVATE qfmx_testmain_widgets)
    else()
      target_link_libraries(${target} PRIVATE qfmx_testmain)
    endif()
  endforeach()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/QfmxPrecompiled.cmake)
