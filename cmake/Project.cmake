# Shared compile settings and the helpers every folder uses.

# The engine builds for x86 processors with SSE2 only: the simulation's floats are single-precision SSE arithmetic.
# platform/win/FloatUnit.h names the x86-only parts; this is the one check that the compiler targets such a processor.
set(QZ_X86_FLOAT_FLAGS -msse2 -mfpmath=sse)
include(CheckCXXSourceCompiles)
string(REPLACE ";" " " CMAKE_REQUIRED_FLAGS "${QZ_X86_FLOAT_FLAGS}")
set(CMAKE_REQUIRED_INCLUDES ${PROJECT_SOURCE_DIR})
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_compiles("#include \"platform/win/FloatUnit.h\"\nint main() { return win::FloatToIntInSseMode( 1.0f ) - 1; }"
                          QZ_X86_SSE2_FLOATS)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_INCLUDES)
unset(CMAKE_REQUIRED_QUIET)
if(NOT QZ_X86_SSE2_FLOATS)
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not build for an x86 processor with SSE2 floats (${QZ_X86_FLOAT_FLAGS}):"
                      " the engine's floating-point mode and its simulation's results need one (platform/win/FloatUnit.h)")
endif()

# Determinism: single-precision SSE, no contraction into fused multiply-add, no fast math.
set(QZ_DETERMINISM_FLAGS -ffp-contract=off -fno-fast-math -frounding-math ${QZ_X86_FLOAT_FLAGS} -fno-strict-aliasing)

add_library(qz_options INTERFACE)
target_compile_options(qz_options INTERFACE ${QZ_DETERMINISM_FLAGS} -Wall -Wextra)
target_include_directories(qz_options INTERFACE ${PROJECT_SOURCE_DIR})
if(QZ_WERROR)
  target_compile_options(qz_options INTERFACE -Werror)
endif()
# Extra compile options of the test and benchmark programs' own files (CI: unoptimised, line tables only, which
# compiles them several times faster; the code under test keeps the build type's flags).
set(QZ_TEST_COMPILE_OPTIONS "" CACHE STRING "Compile options added to the test and benchmark programs' own files")
if(QZ_SANITIZE)
  target_compile_options(qz_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                              -fno-sanitize-recover=undefined)
  target_link_options(qz_options INTERFACE -fsanitize=address,undefined)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/Fuzz.cmake)
find_package(Threads REQUIRED)
target_link_libraries(qz_options INTERFACE Threads::Threads)

# qz_library(<name> [DEPS <libs...>] [PRIVATE_DEPS <libs...>] [SUBDIRS <folders...>])
# One static library from every .cpp in the calling folder and in the named subfolders.
function(qz_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;SUBDIRS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(sub IN LISTS ARG_SUBDIRS)
    file(GLOB sub_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
    list(APPEND sources ${sub_sources})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC qz_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# The source root for tests, in a generated header: a -D with the path would defeat ccache across clones.
configure_file(${PROJECT_SOURCE_DIR}/cmake/SourceDir.h.in ${PROJECT_BINARY_DIR}/generated/qz/SourceDir.h @ONLY)

# The test programs' precompiled header (g++): GoogleTest and the standard headers the tests include most, built once
# with the test programs' flags and used by every one of them. A TU that cannot use it fails (-Winvalid-pch, -Werror).
set(QZ_TEST_PCH_HEADERS <gtest/gtest.h> <algorithm> <atomic> <cfenv> <chrono> <cmath> <cstdint> <cstdio> <cstdlib>
    <cstring> <filesystem> <fstream> <functional> <iterator> <limits> <map> <memory> <random> <set> <sstream> <string>
    <thread> <utility> <vector>)
option(QZ_TEST_PCH "Compile the test programs with one shared precompiled header (g++ only)" ON)
function(qz_test_pch_target out)
  if(NOT QZ_TEST_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  if(NOT TARGET qz_test_pch)
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/qz_test_pch.cpp CONTENT "")
    add_library(qz_test_pch OBJECT ${PROJECT_BINARY_DIR}/generated/qz_test_pch.cpp)
    target_include_directories(qz_test_pch PRIVATE ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(qz_test_pch PRIVATE qz_options GTest::gtest)
    target_compile_options(qz_test_pch PRIVATE ${QZ_TEST_COMPILE_OPTIONS})
    target_precompile_headers(qz_test_pch PRIVATE ${QZ_TEST_PCH_HEADERS})
  endif()
  set(${out} qz_test_pch PARENT_SCOPE)
endfunction()

# qz_test(<name> [DEPS <libs...>])
# One GoogleTest executable from every .cpp in the calling test folder.
function(qz_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # the software GL driver's threads (rasterizer workers, shader-cache writer), alive at exit, trip the leak
  # checker's tracer: every test program draws on one thread without the cache, set before main
  # (tests/GlTestDriver.cpp) so that it holds outside ctest too; each suite and test gets back the floating-point
  # environment it started with (tests/FloatEnvironment.cpp)
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/GlTestDriver.cpp ${PROJECT_SOURCE_DIR}/tests/FloatEnvironment.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PRIVATE qz_options ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_dependencies(${name} test_sample_data)
  target_compile_options(${name} PRIVATE ${QZ_TEST_COMPILE_OPTIONS})
  qz_test_pch_target(pch)
  if(pch)
    target_precompile_headers(${name} REUSE_FROM ${pch})
  endif()
  # one ctest test per test suite, listed from the program at test time (cmake/GTestSuites.cmake); each holds a
  # processor of ctest's resource "cpus" (test.sh gives ctest one slot per processor), so more jobs than processors
  # let the play tests, which mostly wait on the game's real time, run beside as many suites as there are processors
  include(${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake)
  qz_gtest_suites(${name} PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy" ENVIRONMENT_MODIFICATION "LP_NUM_THREADS=set:0"
                                     RESOURCE_GROUPS "cpus:1" DISCOVERY_TIMEOUT 60)
endfunction()

# qz_test_batch(<test> <sources...>)
# Files of a test program kept out of its unity batches (a file-local name of theirs collides with a file's there)
# that collide with none of each other: in a unity build they compile as one batch of their own, else each alone.
function(qz_test_batch name)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  get_target_property(unity ${name} UNITY_BUILD)
  if(NOT unity)
    return()
  endif()
  get_property(count TARGET ${name} PROPERTY QZ_TEST_BATCHES)
  if(NOT count)
    set(count 0)
  endif()
  set(batch ${CMAKE_CURRENT_BINARY_DIR}/${name}_batch_${count}.cxx)
  set(content "")
  foreach(src IN LISTS ARGN)
    get_filename_component(path ${src} ABSOLUTE)
    string(APPEND content "#include \"${path}\"\n")
  endforeach()
  file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
  set_source_files_properties(${ARGN} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${name} PRIVATE ${batch})
  # g++ warns of a test's fixture in an anonymous namespace as if a header held it (-Wsubobject-linkage): in the batch
  # each is still one file's
  set_source_files_properties(${batch} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON
                                                  COMPILE_OPTIONS $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  math(EXPR count "${count} + 1")
  set_property(TARGET ${name} PROPERTY QZ_TEST_BATCHES ${count})
endfunction()

# qz_script_host(<target>)
# A program that loads mission scripts: it exports its symbols to them and carries every member of the script
# library, called by the scripts alone.
function(qz_script_host target)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  target_link_options(${target} PRIVATE "LINKER:--whole-archive" "$<TARGET_FILE:script>" "LINKER:--no-whole-archive")
  add_dependencies(${target} script)
endfunction()

# qz_script_library(<name> <output folder> <sources...>)
# A mission-script library <output folder>/Scripts/<name>_Demo.so: its entries are looked up by name, its calls
# into the game are bound when it loads.
function(qz_script_library name folder)
  add_library(${name} MODULE ${ARGN})
  target_link_libraries(${name} PRIVATE qz_options)
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name}_Demo LIBRARY_OUTPUT_DIRECTORY ${folder}/Scripts)
endfunction()
