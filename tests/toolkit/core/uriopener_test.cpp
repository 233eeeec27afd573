// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/workfolder.h"
#include "toolkit/core/uriopener.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// The desktop's opener replaced by a script of the test's own, found first on
// PATH, that notes the arguments it got one a line and exits with a status.
class DesktopOpener : public ::testing::Test {
protected:
    DesktopOpener() : path_(qgetenv("PATH")) {
        Folder.MakeFolder("bin");
        qputenv("PATH", Folder.FilePath("bin").toLocal8Bit());
    }
    ~DesktopOpener() override { qputenv("PATH", path_); }

    void InstallOpener(int status) {
        const QString script = Folder.FilePath("bin/xdg-open");
        Folder.WriteFile("bin/xdg-open", QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf "
                                                        "'%s\\n' \"$a\" >> '%1'; done\nexit %2\n")
                                             .arg(Folder.FilePath("opened"))
                                             .arg(status)
                                             .toLocal8Bit());
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Opens the link and lets the opener run to its end; true when the
    // failure was told.
    bool Open(const QString& uri) {
        bool failed = false;
        OpenUri(uri, [&failed] { failed = true; });
        const QDeadlineTimer deadline(30000);
        while (!QCoreApplication::instance()->findChildren<QProcess*>().isEmpty() &&
               !deadline.hasExpired())
            QTest::qWait(10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(QCoreApplication::instance()->findChildren<QProcess*>().isEmpty());
        return failed;
    }

    QString Opened() const { return QString::fromLocal8Bit(Folder.ReadFile("opened")); }

    WorkFolder Folder;

private:
    QByteArray path_;
};

const QString kLink =
    QStringLiteral("magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567");

TEST_F(DesktopOpener, LinkTakenIsNoFailure) {
#ifdef _WIN32
    GTEST_SKIP() << "the opener here is xdg-open, a shell script; Windows hands links to the shell";
#else
    InstallOpener(0);
    EXPECT_FALSE(Open(kLink));
    EXPECT_EQ(Opened(), kLink + "\n");
#endif
}

TEST_F(DesktopOpener, OpenerThatFailsIsTold) {
#ifdef _WIN32
    GTEST_SKIP() << "the opener here is xdg-open, a shell script; Windows hands links to the shell";
#else
    // xdg-open's statuses: 3 no program for the scheme, 4 the program failed.
    for (const int status : {1, 3, 4}) {
        InstallOpener(status);
        EXPECT_TRUE(Open(kLink)) << status;
    }
#endif
}

TEST_F(DesktopOpener, MissingOpenerIsTold) {
    EXPECT_TRUE(Open(kLink));
}

TEST_F(DesktopOpener, LinkIsOneArgumentWhateverItHolds) {
#ifdef _WIN32
    GTEST_SKIP() << "the opener here is xdg-open, a shell script; Windows hands links to the shell";
#else
    InstallOpener(0);
    const QString link = QStringLiteral("magnet:?xt=urn:btih:a b;$(touch x)'\"&c");
    EXPECT_FALSE(Open(link));
    EXPECT_EQ(Opened(), link + "\n");
    EXPECT_FALSE(QFile::exists(Folder.FilePath("x")));
#endif
}

} // namespace
