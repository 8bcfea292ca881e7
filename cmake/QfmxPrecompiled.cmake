# Precompiled headers. Nearly every file of the project begins with the same lines of the
# standard library, Qt and nlohmann-json (and, in the tests, GoogleTest): about 180,000 lines
# before a file's own first line, parsed again for each of more than a thousand files in each
# build. Five sets are compiled once per build folder, each by a small target of its own, and
# every target of the project takes the set that fits what it links (the compiler takes a set
# only for a file that defines every macro the set was compiled with):
#   core          the standard library, Qt Core and nlohmann-json;
#   gui           core and the Qt Gui classes the drawing code uses;
#   widgets       gui and the Qt Widgets classes the windows use;
#   tests         gui and GoogleTest, for the test programs and benchmarks without widgets;
#   widget tests  widgets and GoogleTest.
# A set holds system headers only, named in angle brackets, so that its precompiled form is the
# same in a clone in another folder and the compiler cache shares every file built with it.
# Each file still includes what it uses: the fuzzing build (clang, with instrumentation that
# differs per library) builds without them and catches what a file forgot.
option(QFMX_PCH "Precompile the headers that the files of the project begin with" ON)

set(QFMX_PCH_CORE_HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <functional> <map> <memory> <mutex>
    <optional> <set> <string> <thread> <unordered_map> <utility> <vector>
    <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray> <QJsonDocument>
    <QJsonObject> <QList> <QObject> <QPointer> <QRegularExpression> <QString> <QStringList>
    <QTimer> <QUrl> <QVariant> <QPointF> <QRectF> <nlohmann/json.hpp>)
set(QFMX_PCH_GUI_HEADERS <QColor> <QImage> <QPolygonF>)
set(QFMX_PCH_WIDGETS_HEADERS
    <QApplication> <QCheckBox> <QComboBox> <QFrame> <QHBoxLayout> <QLabel> <QLineEdit>
    <QMouseEvent> <QPainter> <QPushButton> <QScrollArea> <QToolButton> <QVBoxLayout> <QWidget>)
set(QFMX_PCH_TEST_HEADERS <gtest/gtest.h> <QBuffer> <QCoreApplication> <QElapsedTimer> <QTemporaryDir>)

# The targets that compile the sets (each a library of one empty file that nobody links).
function(qfmx_add_pch_targets)
  if(NOT QFMX_PCH OR QFMX_FUZZ)
    return()
  endif()
  set(empty ${PROJECT_BINARY_DIR}/generated/qfmx_pch.cpp)
  file(CONFIGURE OUTPUT ${empty} CONTENT "// Made by the build: the precompiled headers' own file.\n")
  # qfmx_pch_<name> with the headers and the libraries of a set.
  function(add_set name)
    cmake_parse_arguments(ARG "" "" "HEADERS;LINKS" ${ARGN})
    add_library(qfmx_pch_${name} STATIC EXCLUDE_FROM_ALL ${empty})
    set_target_properties(qfmx_pch_${name} PROPERTIES AUTOMOC OFF)
    target_compile_options(qfmx_pch_${name} PRIVATE ${QFMX_WARNINGS})
    target_compile_features(qfmx_pch_${name} PRIVATE cxx_std_20)
    target_link_libraries(qfmx_pch_${name} PRIVATE ${ARG_LINKS} nlohmann_json::nlohmann_json)
    target_precompile_headers(qfmx_pch_${name} PRIVATE ${ARG_HEADERS})
  endfunction()
  set(core ${QFMX_PCH_CORE_HEADERS})
  set(gui ${core} ${QFMX_PCH_GUI_HEADERS})
  set(widgets ${gui} ${QFMX_PCH_WIDGETS_HEADERS})
  add_set(core HEADERS ${core} LINKS Qt6::Core)
  add_set(gui HEADERS ${gui} LINKS Qt6::Core Qt6::Gui)
  add_set(widgets HEADERS ${widgets} LINKS Qt6::Core Qt6::Gui Qt6::Widgets)
  if(QFMX_TESTS OR QFMX_BENCH)
    add_set(tests HEADERS ${gui} ${QFMX_PCH_TEST_HEADERS} LINKS Qt6::Core Qt6::Gui GTest::gtest)
    # Not Qt Test: its header asks which other Qt modules a file uses.
    add_set(widget_tests HEADERS ${widgets} ${QFMX_PCH_TEST_HEADERS} LINKS Qt6::Core Qt6::Gui Qt6::Widgets GTest::gtest)
  endif()
endfunction()

# Every library and program of the project defined below <dir> takes its set (a target with
# QFMX_NO_PCH set parses its headers itself).
function(qfmx_use_pch dir)
  if(NOT TARGET qfmx_pch_core)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$"
       OR target MATCHES "^qfmx_pch_")
      continue()
    endif()
    get_target_property(no_pch ${target} QFMX_NO_PCH)
    if(no_pch)
      continue()
    endif()
    # The sets are compiled as Qt wants its users compiled (position-independent code): a
    # target without Qt is compiled otherwise and parses its headers itself.
    qfmx_link_kinds(${target} qt gui widgets gtest)
    if(NOT qt)
      continue()
    elseif(gtest AND widgets)
      set(set widget_tests)
    elseif(gtest AND gui)
      set(set tests)
    elseif(widgets)
      set(set widgets)
    elseif(gui)
      set(set gui)
    elseif(NOT gtest)
      set(set core)
    else()
      continue()
    endif()
    if(NOT TARGET qfmx_pch_${set})
      continue()
    endif()
    target_precompile_headers(${target} REUSE_FROM qfmx_pch_${set})
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    qfmx_use_pch(${sub})
  endforeach()
endfunction()
