# The hardening a Debian package's programs get (dpkg-buildflags with
# hardening=+all): position-independent executables, the stack protector,
# glibc's fortified functions, read-only relocations bound at start-up; and,
# where the compiler has them, the stack clash probes and the control-flow
# protection that newer Debian releases add. Every build has them unless
# QUILLBROOK_HARDENING is turned off; the sanitizer and fuzz builds leave
# them out, since AddressSanitizer brings its own checks of the same calls
# and the fortified ones would hide them.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

option(QUILLBROOK_HARDENING "Build with Debian's hardening flags (PIE, stack protector, fortify, relro, bind-now)"
       ${QUILLBROOK_PLAIN_BUILD})

if(QUILLBROOK_HARDENING)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "QUILLBROOK_HAS${flag}" flag_known)
    check_cxx_compiler_flag(${flag} ${flag_known})
    if(${flag_known})
      add_compile_options(${flag})
    endif()
  endforeach()
  # The fortified functions need the optimiser: without it glibc warns and
  # leaves them out. Debug builds are unoptimised; every other build type,
  # and the suite's own -Og, optimise. A compiler that fortifies on its own,
  # at another level, is overruled.
  set(optimised "$<NOT:$<CONFIG:Debug>>")
  add_compile_options("$<${optimised}:-U_FORTIFY_SOURCE>" "$<${optimised}:-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
