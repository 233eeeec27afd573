// SPDX-License-Identifier: GPL-3.0-or-later
#include "killatcall.h"

#include <csignal>
#include <cstdlib>

namespace {

// Numbers the calls from 1 and, at the chosen one, ends the process by SIGKILL before or after the
// call below has run.
[[noreturn]] void KillNow() {
    std::raise(SIGKILL);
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
