// SPDX-License-Identifier: GPL-3.0-or-later
// Poster files that are not files: a FIFO or a device in a poster's place is
// refused at once with the file-open error, where reading it would wait for
// ever (a FIFO) or for a quarter of a gigabyte (a device).

#include "toolkit/core/exception.h"
#include "toolkit/graphics/jpegimage.h"

#include "tests/support/workfolder.h"
#include "tests/toolkit/graphics/graphics_fixtures.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifndef _WIN32
// Ends the test process should a load wait instead of failing.
class HangGuard {
public:
    HangGuard() { alarm(60); }
    ~HangGuard() { alarm(0); }
};
#endif

TEST(JpegSpecialFiles, FifoAndDeviceAreRefusedWithoutWaiting) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no FIFOs and no /dev/zero";
#else
    WorkFolder folder;
    folder.MakeFolder("base/posters");
    ASSERT_EQ(mkfifo("base/posters/fifo.jpg", 0644), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", "base/posters/zero.jpg"));
    HangGuard guard;
    for (const char* name : {"base/posters/fifo.jpg", "base/posters/zero.jpg"}) {
        SCOPED_TRACE(name);
        TJPEGImage picture;
        try {
            picture.LoadFromFile(name);
            ADD_FAILURE() << "no error";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.SystemError(), ENOTSUP);
            EXPECT_EQ(e.Message(), "Cannot open file \"" + QDir::current().absoluteFilePath(name) +
                                       "\". " + SystemErrorText(ENOTSUP));
        }
        EXPECT_TRUE(picture.Empty());
    }
#endif
}

TEST(JpegSpecialFiles, LinkToAPosterStillLoads) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a privilege on Windows";
#else
    WorkFolder folder;
    folder.WriteFile("real.jpg", MakeJpeg({.Width = 20, .Height = 30}));
    ASSERT_TRUE(QFile::link("real.jpg", "link.jpg"));
    TJPEGImage picture;
    picture.LoadFromFile("link.jpg");
    EXPECT_EQ(picture.Width(), 20);
    EXPECT_EQ(picture.Height(), 30);
    EXPECT_EQ(picture.Decode().size(), QSize(20, 30));
#endif
}

} // namespace
