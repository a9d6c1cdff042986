# Every source folder is one library whose sources are the files found in it,
# so adding a file never needs a build-file edit. EXCLUDE_DIRS leaves out folders inside
# it that are libraries of their own; STATIC makes a library of headers alone too (the
# fakes), so their Qt objects' meta code is compiled into it.
function(plomvex_library name)
  cmake_parse_arguments(ARG "STATIC" "" "DIRS;DEPS;EXCLUDE_DIRS" ${ARGN})
  set(dirs ${ARG_DIRS})
  if(NOT dirs)
    set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(sources)
  foreach(dir IN LISTS dirs)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  foreach(dir IN LISTS ARG_EXCLUDE_DIRS)
    list(FILTER sources EXCLUDE REGEX "^${dir}/")
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp OR ARG_STATIC)
    add_library(${name} STATIC ${sources})
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_compile_options(${name} PRIVATE -Wall -Wextra)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# A big target parses the same heavy headers (Qt, GoogleTest, the Tracker's with the
# whole record behind it) in nearly every file; compiled once per target, they take
# about two fifths off each file's compile time. A target of a few files would spend
# more on the header than it saves.
set(PLOMVEX_PRECOMPILE_MIN_SOURCES 8)
function(plomvex_precompile name)
  cmake_parse_arguments(ARG "WIDGETS;TESTS" "" "HEADERS" ${ARGN})
  get_target_property(sources ${name} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(count LESS PLOMVEX_PRECOMPILE_MIN_SOURCES)
    return()
  endif()
  set(headers <functional> <memory> <optional> <vector> <QObject> <QString>)
  if(ARG_WIDGETS)
    list(APPEND headers <QWidget> <QPainter>)
  endif()
  if(ARG_TESTS)
    list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  foreach(header IN LISTS ARG_HEADERS)
    list(APPEND headers "\"${header}\"")
  endforeach()
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

# A test program's own code is built for a quick build rather than for speed: what it
# tests lives in the libraries, which are built as the programs are. -O1 instead of -O2
# takes a fifth off the compile time of a test source, and -O0 instead of -O1 under the
# sanitizers a half.
function(plomvex_test_code_options name)
  if(PLOMVEX_SANITIZE)
    target_compile_options(${name} PRIVATE -O0)
  else()
    target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O1>)
  endif()
endfunction()

# One test program per tests/ folder: every *.cpp in it, run through ctest.
function(plomvex_tests name)
  cmake_parse_arguments(ARG "GUI" "ALONE;DESKTOP_BESIDE" "DEPS;ENV;PRECOMPILE;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # EXCLUDE names sources of the folder built into a program of their own elsewhere.
  foreach(left_out IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${left_out})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  if(ARG_GUI)
    set(main plomvex_test_main_gui)
  else()
    set(main plomvex_test_main_core)
  endif()
  target_link_libraries(${name} PRIVATE ${main} plomvex_test_support ${ARG_DEPS} GTest::gtest GTest::gmock)
  if(ARG_GUI)
    plomvex_precompile(${name} TESTS WIDGETS HEADERS ${ARG_PRECOMPILE})
  else()
    plomvex_precompile(${name} TESTS HEADERS ${ARG_PRECOMPILE})
  endif()
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  plomvex_test_code_options(${name})
  target_compile_definitions(${name} PRIVATE
    PLOMVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PLOMVEX_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(excluded "X11*")
  if(ARG_ALONE)
    set(excluded "X11*:${ARG_ALONE}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120 # listing is slow for a sanitized program on a busy machine
    TEST_FILTER "-${excluded}"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;${ARG_ENV}")
  # ALONE names tests (a gtest filter) whose promise is a time under load they make
  # themselves, such as a flood of connections the program must still let the phone
  # through: run beside other tests on two cores, they measure the machine, not the
  # program.
  if(ARG_ALONE)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      TEST_FILTER "${ARG_ALONE}"
      PROPERTIES RUN_SERIAL TRUE ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;${ARG_ENV}")
  endif()
  # Tests whose suite name starts with X11 drive a desktop (pointer, focus, typed
  # input): each runs on a virtual display of its own, started for it and ended after
  # it, so none meets what the one before left on the screen. The discovery reads the
  # launcher when called, so it applies to these tests only. They still run one at a
  # time: they share the session bus, where the tray's tests own well-known names, and a
  # desktop test's waits are for a program that has the cores to itself.
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
    ${PROJECT_SOURCE_DIR}/tests/support/with-own-display)
  set(desktop "X11*")
  if(ARG_DESKTOP_BESIDE)
    set(desktop "X11*-${ARG_DESKTOP_BESIDE}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    TEST_FILTER "${desktop}"
    PROPERTIES RUN_SERIAL TRUE ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;${ARG_ENV}")
  # DESKTOP_BESIDE names desktop tests (a gtest filter) that spend a minute or more of the
  # program's own time waiting (an idle limit, a browser in front) and touch the session
  # bus not at all: run alone they would hold every core idle that long, so they run beside
  # the others, still each on a display of its own, and their waits are long enough for a
  # busy machine. A name that no longer matches leaves its test running alone. Their cost
  # has them started first, so their waits pass beside the rest rather than after it, and
  # their label ("waits") lets scripts/test run them beside the other tests' own slots, as
  # they keep a core busy for a few seconds of their minute at most.
  if(ARG_DESKTOP_BESIDE)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      TEST_FILTER "${ARG_DESKTOP_BESIDE}"
      PROPERTIES COST 1000 LABELS waits ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;${ARG_ENV}")
  endif()
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR)
endfunction()

# The libraries a view or platform room links, read from the rooms' table (src/rooms.txt): the logic
# bundle for "logic", and the library of each room it may include, wholly or one header.
function(plomvex_room_libraries room out)
  set(table ${PROJECT_SOURCE_DIR}/src/rooms.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(STRINGS ${table} lines REGEX "^${room}:")
  list(LENGTH lines found)
  if(NOT found EQUAL 1)
    message(FATAL_ERROR "${table} has no one line for the room ${room}")
  endif()
  string(REGEX REPLACE "^${room}:[ ]*" "" entries "${lines}")
  separate_arguments(entries UNIX_COMMAND "${entries}")
  set(libraries)
  foreach(entry IN LISTS entries)
    if(entry STREQUAL "logic")
      list(APPEND libraries plomvex_logic)
    else()
      # One header of a room links that room; a room inside another is a library of its
      # own, named by its path (platform/linux/x11: plomvex_platform_linux_x11).
      string(REGEX REPLACE "/[^/]*\\.h$" "" included "${entry}")
      string(REPLACE "/" "_" included "${included}")
      list(APPEND libraries plomvex_${included})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES libraries)
  set(${out} ${libraries} PARENT_SCOPE)
endfunction()

# A room of the platform layer (src/rooms.txt: platform, platform/threads,
# platform/linux/x11, ...): the files of its folder but those of the rooms inside it, as a
# library linked to the rooms its line names and to DEPS, the system libraries it talks
# to. Its library is named by its path, and it joins PLOMVEX_PLATFORM_ROOMS.
function(plomvex_platform_room room)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  plomvex_room_libraries(${room} rooms)
  string(REPLACE "/" "_" name "plomvex_${room}")
  file(STRINGS ${PROJECT_SOURCE_DIR}/src/rooms.txt inner REGEX "^${room}/[^:]*:")
  list(TRANSFORM inner REPLACE ":.*" "")
  list(TRANSFORM inner PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
  plomvex_library(${name} STATIC DIRS ${CMAKE_CURRENT_SOURCE_DIR}/${room} EXCLUDE_DIRS ${inner}
    DEPS ${rooms} ${ARG_DEPS})
  plomvex_precompile(${name})
  set(PLOMVEX_PLATFORM_ROOMS ${PLOMVEX_PLATFORM_ROOMS} ${name} PARENT_SCOPE)
endfunction()
