// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/saverecovery.h"
#include "toolkit/core/exception.h"

#include <QString>

// The tool's English for the errors of the store and the toolkit, whose own
// messages are the window's: each names its file and says the cause in words.

// What libjpeg's refusal of a picture means: "it is not a JPEG picture", ...
QString JPEGProblemInWords(int messageCode);

// The error as the tool says it; `picture` names the file an EJPEG came from.
QString ToolMessageOf(const Exception& error, const QString& picture = QString());

// What the recovery of a cut-off save tells the author, as the tool says it.
QString RecoveryNoteInWords(const TRecoveryNote& note);
