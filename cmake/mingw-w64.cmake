# Cross build for Windows with Debian's mingw-w64. The -posix compilers are the ones with
# std::thread and std::mutex (the win32-thread ones of GCC 12 have neither).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Test programs run under Wine (CTest and gtest_discover_tests go through the emulator).
# Every build directory has one Wine prefix of its own, made on first use by scripts/wine-run,
# so two Windows build trees never share a wineserver.
set(KOLVAMENO_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH
    "Wine prefix in which this build's test programs run")
# A test program that fails before printing anything is run once more, logged (scripts/wine-run).
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run;--prefix=${KOLVAMENO_WINE_PREFIX};--rerun-silent-failure")
