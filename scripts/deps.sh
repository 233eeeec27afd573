# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by scripts/run and scripts/test: installs the Debian packages that are missing.
# Usage: install_missing PACKAGE...
install_missing() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Qt's Russian translations speak for Qt's own dialogs and menus in the windows.
# Ninja and ccache keep a rebuild after a small change quick.
BUILD_PACKAGES=(build-essential cmake ninja-build ccache pkg-config qt6-base-dev
    qt6-translations-l10n libgl-dev libjpeg62-turbo-dev libgtest-dev fonts-liberation xdg-utils
    zsh man-db)

# The quick loop's own: clang's thread-safety analysis of the annotated mutex,
# and LLVM's linker, which links the test programs in half the time.
LOOP_PACKAGES=(clang lld)

# The browser that the web page of "zarvesta-catalogue site" is tested in, and
# the client of its DevTools protocol.
SITE_TEST_PACKAGES=(chromium python3-websocket)

# The Windows build: the cross compiler, Debian's Qt as the host of the cross-built
# Qt (its moc, rcc and uic), the source packages' tools, Wine to run it, NSIS to
# package it.
WINDOWS_BUILD_PACKAGES=(build-essential cmake ninja-build pkg-config perl python3 dpkg-dev nasm
    g++-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools qt6-translations-l10n wine64)
