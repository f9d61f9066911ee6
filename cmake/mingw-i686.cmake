# 32-bit Windows, the plug-in's own setting: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(MOLTREVANIC_MINGW_TRIPLE i686-w64-mingw32)
set(MOLTREVANIC_MINGW_PROCESSOR x86)
# A 32-bit prefix: the tests see what a 32-bit Windows offers, not a 64-bit one's WoW64 layer.
set(MOLTREVANIC_WINEARCH win32)
# Double-precision arithmetic on SSE2, as on every 64-bit target: on the x87 unit the
# results would depend on the precision the host left in the FPU control word. Every
# processor that runs a current host has SSE2. GCC realigns the stack for it where a
# 32-bit Windows caller guarantees only 4 bytes.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
