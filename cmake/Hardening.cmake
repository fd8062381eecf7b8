# The Debian hardening flags (what `dpkg-buildflags` gives with hardening=+all on amd64), in every build
# of the tree so the programs a developer runs are the programs the package ships: stack protector,
# fortified libc calls, format-string checks, read-only relocations bound at start, position-
# independent executables.
option(TAVISENT_HARDEN "Build with the Debian hardening flags" ON)

if(TAVISENT_HARDEN)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  # Fortified calls need the optimizer, and a sanitizer checks those calls itself (fortified wrappers
  # would hide the accesses from it).
  if(NOT TAVISENT_SANITIZE)
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  endif()
  add_link_options(LINKER:-z,relro LINKER:-z,now)
  # Executables are linked -pie: CMAKE_POSITION_INDEPENDENT_CODE asks for it once the linker says it can.
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
endif()
