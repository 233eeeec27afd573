// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

// Whether a picture a test drew matches its reference, tests/pictures/<name>.png.
// A pixel differs when one of its channels is more than a few levels off (a
// decoder's rounding is not a difference); the pictures match while no more
// than a handful of pixels differ. On a mismatch the drawn picture and a map of
// the differing pixels are written to the build's tests/pictures folder, and
// the failure names them and the box round the differences.
//
// The references are drawn on Debian 12 with its Qt, Fusion style and
// fonts-liberation; scripts/update-pictures draws them afresh (the tests run
// with ZARVESTA_UPDATE_PICTURES=1, which writes each drawn picture over its
// reference and passes).
::testing::AssertionResult MatchesReferencePicture(const QImage& drawn, const QString& name);
