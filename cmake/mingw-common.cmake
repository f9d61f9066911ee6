# Shared part of the mingw-w64 cross builds; the including file sets MOLTREVANIC_MINGW_TRIPLE,
# MOLTREVANIC_MINGW_PROCESSOR and MOLTREVANIC_WINEARCH first.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${MOLTREVANIC_MINGW_PROCESSOR})

# The posix thread model: GCC 12's win32 model has no std::thread or std::mutex, which the
# host and the tests use. Linked statically, its threading library adds no DLL.
set(CMAKE_C_COMPILER ${MOLTREVANIC_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MOLTREVANIC_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MOLTREVANIC_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MOLTREVANIC_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every binary carries its C++ runtime, so neither a host nor Wine needs the compiler's DLLs.
set(MOLTREVANIC_MINGW_STATIC "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT ${MOLTREVANIC_MINGW_STATIC})
set(CMAKE_SHARED_LINKER_FLAGS_INIT ${MOLTREVANIC_MINGW_STATIC})
set(CMAKE_MODULE_LINKER_FLAGS_INIT ${MOLTREVANIC_MINGW_STATIC})

# Test programs run under Wine, in a prefix of the build tree's own.
set(CMAKE_CROSSCOMPILING_EMULATOR
    sh ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${MOLTREVANIC_WINEARCH} ${CMAKE_BINARY_DIR}/wineprefix)
