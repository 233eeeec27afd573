// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/saverecord.h"

// Brings the catalogue files back to one whole catalogue after a save that was
// cut off (a killed process, a lost machine, a failed call): with a complete
// commit record the new files stay and the old copies go; with only the record
// of a save under way the old files come back; without a record, leftover
// temporary files go. It is silent when it succeeds. Where the files do not
// match what the records say, it changes nothing and raises Exception naming
// the files it kept; a failing call raises EInOutError.
void RecoverInterruptedSave(const TSaveLayout& layout);
