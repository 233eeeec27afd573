# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the scripts that build: configures a build folder with Ninja and,
# where it is installed, ccache.
# Usage: configure_tree FOLDER [CMAKE ARGUMENT...]

# ccache takes a source compiled with a precompiled header (the test programs')
# only when told that the header's macros and time stamps may be trusted.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros}

configure_tree() {
    local tree=$1
    shift
    # A folder made by another generator cannot switch to Ninja: it is made afresh.
    if [ -f "$tree/CMakeCache.txt" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$tree/CMakeCache.txt"; then
        echo "$tree was made with another generator than Ninja: making it afresh" >&2
        rm -rf "$tree"
    fi
    local launcher=()
    if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache >/dev/null; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    fi
    cmake -G Ninja -S . -B "$tree" "${launcher[@]}" "$@"
}
