# 32-bit Windows, the plug-in's own setting: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(MOLTREVANIC_MINGW_TRIPLE i686-w64-mingw32)
set(MOLTREVANIC_MINGW_PROCESSOR x86)
# A 32-bit prefix: the tests see what a 32-bit Windows offers, not a 64-bit one's WoW64 layer.
set(MOLTREVANIC_WINEARCH win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
