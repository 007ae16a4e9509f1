# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the posix thread
# model, which std::thread and Qt need). Used for the static Qt and the project.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

# The static Qt lives in the build cache, outside the checkout.
if(DEFINED ENV{ORVANDEL_CACHE} AND NOT "$ENV{ORVANDEL_CACHE}" STREQUAL "")
  set(orvandel_cache "$ENV{ORVANDEL_CACHE}")
else()
  set(orvandel_cache "$ENV{HOME}/.cache/orvandel")
endif()
set(ORVANDEL_WINDOWS_QT "${orvandel_cache}/qt-windows-x64" CACHE PATH "The static Qt for Windows")

set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${ORVANDEL_WINDOWS_QT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(ccache_program ccache)
if(ccache_program)
  set(CMAKE_C_COMPILER_LAUNCHER ${ccache_program})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ccache_program})
endif()
