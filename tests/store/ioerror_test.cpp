// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ioerror.h"

#include "toolkit/core/exception.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Checks how run-time error numbers and the system's errno values become the number and message of
// an EInOutError. Numbers with a text of their own give that text, and others fall back to "I/O
// error N". An errno value is first translated to such a number where a translation exists, and
// otherwise raised under its own value.
TEST(InOutError, MessagesOfTheRunTimeNumbers) {
    const struct {
        int code;
        const char* message;
    } cases[] = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {100, "Read beyond end of file"},
        {101, "Disk full"},
        {32, "I/O error 32"},
        {1, "I/O error 1"},
        {106, "I/O error 106"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InOutErrorMessage(c.code), QString::fromLatin1(c.message)) << c.code;
}

TEST(InOutError, RaiseCarriesNumberAndMessage) {
    try {
        // The constant stands for 101, and the exception must carry both the number and the text
        // looked up for it.
        RaiseInOutError(ioDiskFull);
        FAIL() << "nothing raised";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.ErrorCode(), 101);
        EXPECT_EQ(error.Message(), QStringLiteral("Disk full"));
    }
}

// The creating flag matters for ENOENT: it gives 2 when a file is opened and 3 when one is being
// made. A null message marks a value without a translation.
TEST(InOutError, SystemErrorsMapOntoTheTable) {
    const struct {
        int err;
        bool creating;
        int code;
        const char* message;
    } cases[] = {
        {ENOENT, false, 2, "File not found"},
        {ENOENT, true, 3, "Invalid filename"},
        {ENOTDIR, false, 3, "Invalid filename"},
        {ENOTDIR, true, 3, "Invalid filename"},
        {EMFILE, false, 4, "Too many open files"},
        {ENFILE, true, 4, "Too many open files"},
        {EACCES, false, 5, "File access denied"},
        {EPERM, true, 5, "File access denied"},
        {EROFS, true, 5, "File access denied"},
        {EISDIR, false, 5, "File access denied"},
        {ENOSPC, false, 101, "Disk full"},
#ifdef EDQUOT
        {EDQUOT, false, 101, "Disk full"},
#endif
        {EFBIG, false, 101, "Disk full"},
        // Numbers the table does not name keep the system's number, even where it
        // equals one of the table's (EIO is 5 on Linux, EINTR 4).
        {EIO, false, EIO, nullptr},
        {EINTR, false, EINTR, nullptr},
        {EBUSY, true, EBUSY, nullptr},
        {ENETUNREACH, false, ENETUNREACH, nullptr},
    };
    for (const auto& c : cases) {
        // The text shows which way a value went: EACCES and, on Linux, EIO both end as number 5,
        // but one reads "File access denied" and the other "I/O error 5".
        const QString expected =
            c.message ? QString::fromLatin1(c.message) : QStringLiteral("I/O error %1").arg(c.err);
        try {
            RaiseErrnoInOutError(c.err, c.creating);
            ADD_FAILURE() << "nothing raised for " << c.err;
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.ErrorCode(), c.code) << c.err;
            EXPECT_EQ(error.Message(), expected) << c.err;
        }
        // The lookup alone answers 0 for a value it cannot translate, while raising that same
        // value keeps the system's number.
        EXPECT_EQ(InOutErrorCodeFromErrno(c.err, c.creating), c.message ? c.code : 0) << c.err;
    }
}

} // namespace
