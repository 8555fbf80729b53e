# libFuzzer builds: MARLOX_BUILD_FUZZERS=ON with Clang builds the fuzz targets
# of tests/fuzz. Every target gets the instrumentation, so the fuzzers see the
# coverage of marlox_core and its faults stop the run.
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -DMARLOX_BUILD_FUZZERS=ON \
#     -DMARLOX_BUILD_GUI=OFF -DMARLOX_BUILD_TESTS=OFF -DMARLOX_BUILD_BENCH=OFF
option(MARLOX_BUILD_FUZZERS "Build the libFuzzer targets (Clang only)" OFF)

if(MARLOX_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "MARLOX_BUILD_FUZZERS needs Clang (CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()
