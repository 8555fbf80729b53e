# Sanitizer builds: MARLOX_SANITIZE is handed to -fsanitize as is
# ("address,undefined" or "thread"); empty builds without them. Every target
# gets the flags, so libraries and tests agree on the instrumentation.
set(MARLOX_SANITIZE "" CACHE STRING "Sanitizers to build with: empty, \"address,undefined\" or \"thread\"")
set_property(CACHE MARLOX_SANITIZE PROPERTY STRINGS "" "address,undefined" "thread")

if(MARLOX_SANITIZE)
  if(MSVC)
    message(FATAL_ERROR "MARLOX_SANITIZE is for GCC and Clang builds")
  endif()
  if(NOT MARLOX_SANITIZE MATCHES "^(address,undefined|undefined,address|address|undefined|thread)$")
    message(FATAL_ERROR "MARLOX_SANITIZE=${MARLOX_SANITIZE}: use \"address,undefined\" or \"thread\"")
  endif()
  # Stop at the first report, so a finding fails the test instead of scrolling past.
  add_compile_options(-fsanitize=${MARLOX_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${MARLOX_SANITIZE})
  # GCC's analysis of uninitialised uses misreads instrumented code (the
  # std::function inside <regex>, for one) and reports uses that are not
  # there; the release build checks that warning on the code as it ships.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  # Timings of instrumented code mean nothing.
  set(MARLOX_BUILD_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)
endif()
