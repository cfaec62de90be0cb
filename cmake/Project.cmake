# Shared compile settings and the helpers every folder uses.

# Determinism: single-precision SSE, no contraction into fused multiply-add, no fast math.
set(QZ_DETERMINISM_FLAGS -ffp-contract=off -fno-fast-math -frounding-math -msse2 -mfpmath=sse -fno-strict-aliasing)

add_library(qz_options INTERFACE)
target_compile_options(qz_options INTERFACE ${QZ_DETERMINISM_FLAGS} -Wall -Wextra)
target_include_directories(qz_options INTERFACE ${PROJECT_SOURCE_DIR})
if(QZ_WERROR)
  target_compile_options(qz_options INTERFACE -Werror)
endif()
if(QZ_SANITIZE)
  target_compile_options(qz_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                              -fno-sanitize-recover=undefined)
  target_link_options(qz_options INTERFACE -fsanitize=address,undefined)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/Fuzz.cmake)
find_package(Threads REQUIRED)
target_link_libraries(qz_options INTERFACE Threads::Threads)

# qz_library(<name> [DEPS <libs...>] [PRIVATE_DEPS <libs...>])
# One static library from every .cpp in the calling folder.
function(qz_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC qz_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# The source root for tests, in a generated header: a -D with the path would defeat ccache across clones.
configure_file(${PROJECT_SOURCE_DIR}/cmake/SourceDir.h.in ${PROJECT_BINARY_DIR}/generated/qz/SourceDir.h @ONLY)

# qz_test(<name> [DEPS <libs...>])
# One GoogleTest executable from every .cpp in the calling test folder.
function(qz_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PRIVATE qz_options ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # the software GL driver's worker threads, alive at exit, trip the leak checker's tracer: draw on one thread
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy"
                                  ENVIRONMENT_MODIFICATION "LP_NUM_THREADS=set:0"
                       DISCOVERY_TIMEOUT 60)
endfunction()
