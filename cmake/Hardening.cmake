# The hardening every build of the project gets unless WITH_HARDENING is off, as
# distributions build their packages: a build configured with no flags of its own
# (cmake -S . -B build -DCMAKE_BUILD_TYPE=Release) is hardened too.
#   position-independent executables, so the program is loaded at a random address
#   -fstack-protector-strong            canaries in functions with arrays or addresses taken
#   -D_FORTIFY_SOURCE=3 (2 where the compiler cannot do 3), where optimising
#   -fstack-clash-protection            no jump over the stack's guard page
#   -fcf-protection                     Intel CET marks, where the compiler has them
#   -z relro -z now                     the relocations read-only, every symbol bound at start
# A distribution's own flags win: a family named in CMAKE_CXX_FLAGS (for instance
# dpkg-buildflags' -D_FORTIFY_SOURCE=2 or -fstack-protector-strong) or in the linker
# flags is left to them, so it is neither redefined nor overridden.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

option(WITH_HARDENING "Build with stack protector, _FORTIFY_SOURCE, full RELRO and the like" ON)

if(WITH_HARDENING)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" _hardening_type)
  set(_given_compile "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_hardening_type}}")
  set(_given_link "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS} ${CMAKE_MODULE_LINKER_FLAGS}")

  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)

  # hardening_compile_flag(FLAG GIVEN_REGEX): FLAG on every compile, when the compiler
  # takes it and the given flags say nothing of its family.
  function(hardening_compile_flag flag given)
    if(_given_compile MATCHES "${given}")
      return()
    endif()
    string(MAKE_C_IDENTIFIER "HAVE_CXX${flag}" variable)
    check_cxx_compiler_flag("${flag}" ${variable})
    if(${variable})
      add_compile_options("${flag}")
    endif()
  endfunction()

  hardening_compile_flag(-fstack-protector-strong "-f(no-)?stack-protector")
  hardening_compile_flag(-fstack-clash-protection "-f(no-)?stack-clash-protection")
  hardening_compile_flag(-fcf-protection "-f(no-)?cf-protection")

  # _FORTIFY_SOURCE needs an optimised build (glibc warns otherwise), and the sanitizers
  # check the same calls themselves. Level 3 (sizes known only at run time) needs GCC 12
  # or clang 9; glibc takes anything higher as 2 with a warning.
  if(NOT _given_compile MATCHES "_FORTIFY_SOURCE" AND NOT WITH_SANITIZERS AND NOT WITH_FUZZING)
    set(_fortify 2)
    if((CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
       OR (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 9))
      set(_fortify 3)
    endif()
    # -U first: a compiler that defines it by itself (Ubuntu's) is not told it twice.
    add_compile_options(
      "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${_fortify}>")
  endif()

  foreach(option relro now)
    if(NOT _given_link MATCHES "-z[ ,]*(no)?${option}" AND
       NOT (option STREQUAL "now" AND _given_link MATCHES "-z[ ,]*lazy"))
      check_linker_flag(CXX "LINKER:-z,${option}" HAVE_LINKER_Z_${option})
      if(HAVE_LINKER_Z_${option})
        add_link_options("LINKER:-z,${option}")
      endif()
    endif()
  endforeach()
endif()
