# TAVISENT_SANITIZE: the sanitizers every target of the tree is built with, a comma-separated list of
# address, undefined, leak and thread (thread alone: it cannot share a process with address or leak).
#   cmake -B build-asan -DTAVISENT_SANITIZE=address,undefined
# A report ends the process (no recovery), so a test that trips one fails. The test binaries carry
# their run-time options and the suppressions of tests/sanitizers/ themselves (tests/common/
# SanitizerOptions.cpp), so a test binary run by hand behaves as under ctest.
set(TAVISENT_SANITIZE "" CACHE STRING "Sanitizers to build with: address,undefined | thread | empty for none")

if(TAVISENT_SANITIZE)
  string(REPLACE "," ";" _tavisent_sanitizers "${TAVISENT_SANITIZE}")
  foreach(_tavisent_sanitizer IN LISTS _tavisent_sanitizers)
    if(NOT _tavisent_sanitizer MATCHES "^(address|undefined|leak|thread)$")
      message(FATAL_ERROR "TAVISENT_SANITIZE: unknown sanitizer '${_tavisent_sanitizer}' "
                          "(known: address, undefined, leak, thread)")
    endif()
  endforeach()
  if("thread" IN_LIST _tavisent_sanitizers AND
     ("address" IN_LIST _tavisent_sanitizers OR "leak" IN_LIST _tavisent_sanitizers))
    message(FATAL_ERROR "TAVISENT_SANITIZE: thread cannot be combined with address or leak")
  endif()
  add_compile_options(-fsanitize=${TAVISENT_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${TAVISENT_SANITIZE})
  # GCC's flow warnings run after the sanitizers' instrumentation and report accesses on paths the
  # checks added, not in the code (an in-bounds memcpy after a size test is "partly outside array
  # bounds"): in this build they stay warnings, the ordinary build keeps them errors.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-error=array-bounds -Wno-error=stringop-overflow -Wno-error=stringop-overread
                        -Wno-error=maybe-uninitialized -Wno-error=restrict -Wno-error=free-nonheap-object)
  endif()
endif()
