# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds for 64-bit Windows with Debian's mingw-w64 compilers (the posix
# thread model, which std::thread needs). ZARVESTA_WINDOWS_PREFIX names the
# folder that scripts/windows-deps filled with Qt, libjpeg-turbo and GoogleTest
# for Windows; libraries and packages are looked for there and in the
# compiler's own root only, never among the machine's Linux ones.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZARVESTA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZARVESTA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZARVESTA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZARVESTA_MINGW_TRIPLE}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

# try_compile projects read this file again: they get the prefix from the
# environment of the first run.
if(ZARVESTA_WINDOWS_PREFIX)
    set(ENV{ZARVESTA_WINDOWS_PREFIX} "${ZARVESTA_WINDOWS_PREFIX}")
elseif(DEFINED ENV{ZARVESTA_WINDOWS_PREFIX})
    set(ZARVESTA_WINDOWS_PREFIX "$ENV{ZARVESTA_WINDOWS_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${ZARVESTA_MINGW_TRIPLE} ${ZARVESTA_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's 64-bit Wine runs the programs that a build or a test starts.
find_program(ZARVESTA_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(ZARVESTA_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ZARVESTA_WINE})
endif()
