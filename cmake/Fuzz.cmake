# libFuzzer builds (the fuzz preset): clang only, every library instrumented for the fuzzer and built
# with AddressSanitizer and UBSan; only the fuzz targets link the fuzzer's main.

if(QZ_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QZ_FUZZ needs clang (use the fuzz preset)")
  endif()
  target_compile_options(qz_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                                              -fno-sanitize-recover=undefined)
  target_link_options(qz_options INTERFACE -fsanitize=address,undefined)
endif()

# qz_fuzz(<name> [DEPS <libs...>])
# The fuzz target fuzz_<name> from <name>.cpp in the calling folder.
function(qz_fuzz name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(fuzz_${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(fuzz_${name} PRIVATE qz_options fuzz_support ${ARG_DEPS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY QZ_FUZZ_TARGETS fuzz_${name})
endfunction()
