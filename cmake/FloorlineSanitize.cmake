# Sanitizer builds, for every target of the build tree (components, plug-in, tools, tests):
#   cmake -S . -B build-asan -DFLOORLINE_SANITIZE=address,undefined
#   cmake -S . -B build-tsan -DFLOORLINE_SANITIZE=thread
# Undefined behaviour stops the program (no recovery), so a finding fails its test. The flags
# are directory options, never exported with the package. Use a build tree of its own: the
# package tests and benchmarks mean nothing in a sanitizer build.
set(FLOORLINE_SANITIZE "" CACHE STRING
  "Sanitizers for every target, comma separated: address, undefined, leak, thread, memory (clang), fuzzer-no-link (clang)")

# The plug-in is linked so that it cannot hide a missing symbol until a plant loads it.
set(FLOORLINE_PLUGIN_LINK_OPTIONS -Wl,--exclude-libs,ALL -Wl,--no-undefined)

if(FLOORLINE_SANITIZE)
  string(REPLACE "," ";" _fl_sanitizers "${FLOORLINE_SANITIZE}")
  foreach(s IN LISTS _fl_sanitizers)
    if(NOT s MATCHES "^(address|undefined|leak|thread|memory|fuzzer-no-link)$")
      message(FATAL_ERROR "FLOORLINE_SANITIZE: unknown sanitizer '${s}'")
    endif()
  endforeach()
  if("thread" IN_LIST _fl_sanitizers AND ("address" IN_LIST _fl_sanitizers OR "leak" IN_LIST _fl_sanitizers
                                         OR "memory" IN_LIST _fl_sanitizers))
    message(FATAL_ERROR "FLOORLINE_SANITIZE: thread cannot be combined with address, leak or memory")
  endif()
  if(("memory" IN_LIST _fl_sanitizers OR "fuzzer-no-link" IN_LIST _fl_sanitizers)
     AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "FLOORLINE_SANITIZE: memory and fuzzer-no-link need clang")
  endif()
  string(REPLACE ";" "," _fl_sanitizers_flag "${_fl_sanitizers}")
  add_compile_options(-fsanitize=${_fl_sanitizers_flag} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${_fl_sanitizers_flag})
  if("undefined" IN_LIST _fl_sanitizers)
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()

  # The sanitizer runtime and --no-undefined. GCC links its sanitizer runtimes as shared
  # libraries (libasan.so, libubsan.so, libtsan.so) into every program and shared object built
  # with -fsanitize, so the plug-in's __asan_*/__tsan_* references resolve at link time and
  # --no-undefined keeps checking our own symbols. Clang links a static runtime into executables
  # only and leaves those references in a shared object to the executable that loads it, which
  # --no-undefined would refuse: for clang, and only in sanitizer builds, the plug-in drops
  # --no-undefined (the ordinary build still checks it). Mixing in clang's -shared-libsan instead
  # would need every executable built the same way and an LD_PRELOAD for the fuzzer.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    list(REMOVE_ITEM FLOORLINE_PLUGIN_LINK_OPTIONS -Wl,--no-undefined)
  endif()
  message(STATUS "floorline: sanitizers ${_fl_sanitizers_flag}")
endif()
