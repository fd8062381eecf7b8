# The fuzz build: every library is built with the fuzzer's coverage and the address and undefined
# behaviour sanitizers; only the fuzz targets link libFuzzer's own main. A separate build folder, made
# with clang (scripts/fuzz.sh), so the ordinary build is untouched.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "TAVISENT_FUZZ needs clang: configure with CC=clang CXX=clang++ (scripts/fuzz.sh does)")
endif()
# Undefined behaviour ends the run like a crash, so the fuzzer keeps the input that caused it.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
