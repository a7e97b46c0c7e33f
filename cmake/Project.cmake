# Build-wide settings and the helper functions every subsystem uses:
#   setup_library(name SOURCES .. [WIN_SOURCES ..] [POSIX_SOURCES ..] [DEPS ..] [WIN_DEPS ..] [WIN_ONLY])
#   setup_tests(name SOURCES .. [WIN_SOURCES ..] [DEPS ..] [DESKTOP]) -> name_tests, one CTest test
#     DESKTOP: the Windows tests show windows and depend on activation and
#     focus, or change per-user settings of the Wine prefix that the window
#     tests read (the shell folders); such tests never run at the same time
#     as one another.
#   setup_tool(name SOURCES .. [DEPS ..] [WIN_ONLY] [GUI])     -> bin/name(.exe)
#   setup_fuzzer(name SOURCES .. [DEPS ..] [CORPUS dir])       -> fuzz flavour only
#   setup_benchmark(name SOURCES .. [DEPS ..])                 -> bench flavour only
# Files named *_win.* and everything under a ui/ folder are Windows-only;
# *_posix.* are POSIX-only. The core never includes <windows.h>.

set(SETUP_WIN    OFF)
set(SETUP_NATIVE OFF)
set(SETUP_FUZZ   OFF)
set(SETUP_BENCH  OFF)
if(SETUP_FLAVOR STREQUAL "win")
  set(SETUP_WIN ON)
elseif(SETUP_FLAVOR STREQUAL "native")
  set(SETUP_NATIVE ON)
elseif(SETUP_FLAVOR STREQUAL "fuzz")
  set(SETUP_FUZZ ON)
elseif(SETUP_FLAVOR STREQUAL "bench")
  set(SETUP_BENCH ON)
else()
  message(FATAL_ERROR "SETUP_FLAVOR must be win, native, fuzz or bench")
endif()
if(SETUP_WIN AND NOT WIN32)
  message(FATAL_ERROR "the win flavour needs the MinGW toolchain file")
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# Narrow string literals are Windows-1251 bytes, as every text of the
# program is. clang cannot recode literals, so the fuzz flavour keeps UTF-8
# literals: program logic therefore spells non-ASCII bytes as '\xNN', and
# Cyrillic literals appear only in texts shown to people.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-finput-charset=UTF-8 -fexec-charset=CP1251)
endif()

if(SETUP_WIN)
  add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN
                          _WIN32_WINNT=0x0601 WINVER=0x0601)
  add_link_options(-static -static-libgcc -static-libstdc++)
  # Data pages not executable, the image relocatable (address layout
  # randomisation).
  add_link_options(-Wl,--nxcompat -Wl,--dynamicbase)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
elseif(SETUP_NATIVE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
elseif(SETUP_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

set(SETUP_WARNINGS -Wall -Wextra -Wshadow -Werror)
# CreateArgs structs are meant to be filled with designated initialisers
# naming only what differs from the defaults; g++ 12 would flag every
# member left out.
list(APPEND SETUP_WARNINGS -Wno-missing-field-initializers)
if(SETUP_FUZZ)
  # Cyrillic message literals stay UTF-8 here (see above); that is expected.
  list(APPEND SETUP_WARNINGS -Wno-invalid-source-encoding)
endif()

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

# libdeflate decodes whole members in memory (zlib streams the large ones):
# Debian's libdeflate-dev natively, and for Windows the static library
# tools/install-deps builds from Debian's source package.
if(SETUP_WIN)
  set(_deflate_root ${CMAKE_SOURCE_DIR}/build/deps/i686-w64-mingw32)
  set(LIBDEFLATE_LIBRARY ${_deflate_root}/lib/libdeflate.a)
  set(LIBDEFLATE_INCLUDE_DIR ${_deflate_root}/include)
  if(NOT EXISTS ${LIBDEFLATE_LIBRARY})
    message(FATAL_ERROR "libdeflate for MinGW is missing: run tools/install-deps (make build does)")
  endif()
else()
  find_library(LIBDEFLATE_LIBRARY NAMES libdeflate.a deflate REQUIRED)
  find_path(LIBDEFLATE_INCLUDE_DIR libdeflate.h REQUIRED)
endif()
add_library(Deflate::Deflate STATIC IMPORTED GLOBAL)
set_target_properties(Deflate::Deflate PROPERTIES IMPORTED_LOCATION ${LIBDEFLATE_LIBRARY}
                      INTERFACE_INCLUDE_DIRECTORIES ${LIBDEFLATE_INCLUDE_DIR})

if(SETUP_WIN OR SETUP_NATIVE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL)
endif()

function(_setup_pick_sources out)
  cmake_parse_arguments(P "" "" "SOURCES;WIN_SOURCES;POSIX_SOURCES" ${ARGN})
  set(src ${P_SOURCES})
  if(WIN32)
    list(APPEND src ${P_WIN_SOURCES})
  else()
    list(APPEND src ${P_POSIX_SOURCES})
  endif()
  set(${out} ${src} PARENT_SCOPE)
endfunction()

function(_setup_target_defaults target)
  target_compile_options(${target} PRIVATE ${SETUP_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

function(setup_library name)
  cmake_parse_arguments(A "WIN_ONLY" ""
                        "SOURCES;WIN_SOURCES;POSIX_SOURCES;DEPS;WIN_DEPS" ${ARGN})
  if(A_WIN_ONLY AND NOT WIN32)
    return()
  endif()
  _setup_pick_sources(src SOURCES ${A_SOURCES} WIN_SOURCES ${A_WIN_SOURCES}
                      POSIX_SOURCES ${A_POSIX_SOURCES})
  add_library(${name} STATIC ${src})
  _setup_target_defaults(${name})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  if(WIN32)
    target_link_libraries(${name} PUBLIC ${A_WIN_DEPS})
  endif()
endfunction()

function(setup_tests name)
  cmake_parse_arguments(A "DESKTOP" "" "SOURCES;WIN_SOURCES;POSIX_SOURCES;DEPS;WIN_DEPS" ${ARGN})
  if(NOT (SETUP_WIN OR SETUP_NATIVE))
    return()
  endif()
  _setup_pick_sources(src SOURCES ${A_SOURCES} WIN_SOURCES ${A_WIN_SOURCES}
                      POSIX_SOURCES ${A_POSIX_SOURCES})
  add_executable(${name}_tests ${src})
  _setup_target_defaults(${name}_tests)
  target_link_libraries(${name}_tests PRIVATE ${A_DEPS} setup_testing)
  if(WIN32)
    target_link_libraries(${name}_tests PRIVATE ${A_WIN_DEPS} safe_start)
  endif()
  add_test(NAME ${name} COMMAND ${name}_tests)
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
  if(A_DESKTOP AND WIN32)
    # One display for all tests: a window of another test taking the
    # activation would take the focus away.
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK desktop)
  endif()
  if(SETUP_NATIVE)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
      "ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1;UBSAN_OPTIONS=print_stacktrace=1")
  endif()
endfunction()

function(setup_tool name)
  cmake_parse_arguments(A "WIN_ONLY;GUI" "" "SOURCES;WIN_SOURCES;POSIX_SOURCES;DEPS;WIN_DEPS" ${ARGN})
  if(SETUP_FUZZ OR (A_WIN_ONLY AND NOT WIN32))
    return()
  endif()
  _setup_pick_sources(src SOURCES ${A_SOURCES} WIN_SOURCES ${A_WIN_SOURCES}
                      POSIX_SOURCES ${A_POSIX_SOURCES})
  add_executable(${name} ${src})
  _setup_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  if(WIN32)
    # Every Windows program restricts its DLL search first (base/safe_start_win.cpp)
    # and imports only kernel32 and msvcrt at load time: other DLLs are
    # delay-loaded, after the restriction (cmake/delay_link.py).
    target_link_libraries(${name} PRIVATE ${A_WIN_DEPS} safe_start)
    set_property(TARGET ${name} PROPERTY RULE_LAUNCH_LINK
      "${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/delay_link.py ${CMAKE_OBJDUMP} ${CMAKE_NM} ${CMAKE_DLLTOOL} ${CMAKE_FIND_ROOT_PATH}/lib ${CMAKE_BINARY_DIR}/delay_imports --")
    if(A_GUI)
      target_link_options(${name} PRIVATE -mwindows)
    endif()
  endif()
endfunction()

# Fuzz targets: libFuzzer entry point LLVMFuzzerTestOneInput. CORPUS names
# the seed folder (relative to the calling CMakeLists); `make test` runs
# every target for a bounded time on its seeds (tools/run-fuzzers).
function(setup_fuzzer name)
  cmake_parse_arguments(A "" "CORPUS;DICT" "SOURCES;DEPS" ${ARGN})
  if(NOT SETUP_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  _setup_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(corpus "")
  if(A_CORPUS)
    set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/${A_CORPUS})
  endif()
  set(dict "")
  if(A_DICT)
    set(dict ${CMAKE_CURRENT_SOURCE_DIR}/${A_DICT})
  endif()
  file(APPEND ${CMAKE_BINARY_DIR}/fuzzers.txt "${name}|${corpus}|${dict}\n")
endfunction()

function(setup_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT SETUP_BENCH)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  _setup_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
endfunction()

if(SETUP_FUZZ)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzzers.txt "")
endif()
