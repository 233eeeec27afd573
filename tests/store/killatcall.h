// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filecallslayer.h"

// Counts the file calls made while it lives, and ends the process with
// SIGKILL just before (or just after, with `after`) the call-th of them;
// 0 kills at none.
class TKillAtCall final : public TFileCallsLayer {
public:
    TKillAtCall(int call, bool after) : killCall_(call), killAfter_(after) {}
    // The calls made so far.
    int CallsMade() const { return calls_; }

protected:
    int Pass(TFileCall call, const std::function<int()>& below) override;

private:
    const int killCall_;
    const bool killAfter_;
    int calls_ = 0;
};
