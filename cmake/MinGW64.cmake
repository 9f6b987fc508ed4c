# Windows x86-64 from Linux with Debian's MinGW-w64 (POSIX threads, for std::thread and
# std::mutex). Used for the Windows kit (Qt, SQLite, Graphviz) and for the project itself:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW64.cmake -DCMAKE_PREFIX_PATH=<kit>/prefix ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)
set(CMAKE_AR ${_mingw}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${_mingw}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the MinGW folder and the kit (CMAKE_PREFIX_PATH), never from the
# Linux system; programs (moc, bison, the host Qt's tools) do come from the Linux system.
# The kit's prefix comes through the environment because try_compile reads this file again.
set(CMAKE_FIND_ROOT_PATH /usr/${_mingw})
if(DEFINED ENV{LUMIVAR_WINDOWS_PREFIX})
  list(PREPEND CMAKE_FIND_ROOT_PATH $ENV{LUMIVAR_WINDOWS_PREFIX})
  list(PREPEND CMAKE_PREFIX_PATH $ENV{LUMIVAR_WINDOWS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Qt's packages for Windows are in the kit, its host tools' packages under /usr.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# The tests and the simulated unit are run through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
