# What both mingw-w64 toolchains share; each sets NIMBREL_MINGW_TRIPLET and CMAKE_SYSTEM_PROCESSOR first.
# The POSIX thread model has std::thread. The programs are linked statically: a workstation runs them
# without a runtime.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${NIMBREL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NIMBREL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${NIMBREL_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${NIMBREL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
# Test programs run under Wine (scripts/test-windows sets WINEPREFIX).
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
