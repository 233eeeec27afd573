// SPDX-License-Identifier: GPL-3.0-or-later
#include "killatcall.h"

#include <csignal>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

[[noreturn]] void KillNow() {
#ifdef _WIN32
    // Windows ends the process at once, as SIGKILL does.
    TerminateProcess(GetCurrentProcess(), 9);
#else
    std::raise(SIGKILL);
#endif
    std::_Exit(9);
}

} // namespace

int TKillAtCall::Pass(TFileCall, const std::function<int()>& below) {
    const int number = ++calls_;
    if (number == killCall_ && !killAfter_)
        KillNow();
    const int result = below();
    if (number == killCall_ && killAfter_)
        KillNow();
    return result;
}
