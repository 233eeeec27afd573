// SPDX-License-Identifier: GPL-3.0-or-later
#include "storetestsupport.h"

#include "store/cataloguefiles.h"
#include "store/cataloguelock.h"
#include "store/tables.h"
#include "toolkit/core/exception.h"

#include <QDeadlineTimer>
#include <QDir>

#include <cerrno>
#include <csignal>
#include <optional>

#ifndef _WIN32
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// With odd factors 37 and 11 taken modulo 256, the pattern repeats only after 256 bytes, and two
// seeds agree only when they differ by a multiple of 256. Seed 3 begins 112, 123, 134.
QByteArray PatternBytes(int size, int seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((seed * 37 + i * 11 + 1) & 0xFF);
    return bytes;
}

QByteArray PatternEntries(int entrySize, int count, int seed) {
    QByteArray bytes;
    // Seeds run from seed + 1 to seed + count: three entries with seed 10 use 11, 12 and 13.
    for (int k = 1; k <= count; ++k)
        bytes += PatternBytes(entrySize, k + seed);
    return bytes;
}

// Only EInOutError becomes text; another exception passes through to the caller.
QString Outcome(const std::function<void()>& action) {
    try {
        action();
        return QStringLiteral("ok");
    } catch (const EInOutError& error) {
        return QStringLiteral("%1: %2").arg(error.ErrorCode()).arg(error.Message());
    }
}

void AppendFilm(TCatalogue& catalogue, const char* title, const char* line) {
    AssignText(catalogue.Films[catalogue.NextFilm].Title, title);
    catalogue.Films[catalogue.NextFilm].DescriptionRow = catalogue.NextDescriptionRow;
    catalogue.DescriptionRows[catalogue.NextDescriptionRow].Lines[0] =
        catalogue.NextDescriptionLine;
    AssignText(catalogue.DescriptionLines[catalogue.NextDescriptionLine], line);
    ++catalogue.NextFilm;
    ++catalogue.NextDescriptionRow;
    ++catalogue.NextDescriptionLine;
}

void AppendFilm(const char* title, const char* line) {
    AppendFilm(ProgramCatalogue(), title, line);
}

std::vector<TFilmFields> StoredFilms(const TCatalogue& catalogue) {
    std::vector<TFilmFields> films;
    // Entries count from 1 and NextFilm is one past the last, so a catalogue with NextFilm at 1
    // gives an empty list.
    for (int n = 1; n < catalogue.NextFilm; ++n)
        films.push_back(ReadFilm(catalogue, unsigned(n)));
    return films;
}

std::vector<TFilmFields> StoredFilms() {
    return StoredFilms(ProgramCatalogue());
}

std::vector<TFilmFields> FilmsLoadedFrom(TCatalogue& catalogue, const QString& folder) {
    LoadCatalogue(catalogue, folder);
    return StoredFilms(catalogue);
}

std::vector<TFilmFields> FilmsLoadedFrom(const QString& folder) {
    return FilmsLoadedFrom(ProgramCatalogue(), folder);
}

QString Counters() {
    return Counters(ProgramCatalogue());
}

QString Counters(const TCatalogue& catalogue) {
    return QStringLiteral("%1 %2 %3")
        .arg(catalogue.NextFilm)
        .arg(catalogue.NextDescriptionRow)
        .arg(catalogue.NextDescriptionLine);
}

#ifdef _WIN32
QString RunInChild(const std::function<QString()>&, bool, int) {
    return QStringLiteral("no fork on Windows");
}
#else
QString RunInChild(const std::function<QString()>& action, bool asNobody, int boundMilliseconds) {
    int channel[2];
    if (pipe(channel) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = fork();
    if (child < 0)
        return QStringLiteral("no fork");
    if (child == 0) {
        close(channel[0]);
        QByteArray report;
        constexpr gid_t nobodyGroup = 65534;
        constexpr uid_t nobodyUser = 65534;
        // The groups must go first, since after setuid the process may no longer change them. A
        // process that is not root skips this and runs the action as its own user.
        if (asNobody && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(nobodyGroup) != 0 || setuid(nobodyUser) != 0)) {
            report = "cannot become nobody";
        } else {
            try {
                report = action().toUtf8();
            } catch (const std::exception& error) {
                report = QByteArray("unexpected exception: ") + error.what();
            }
        }
        const char* data = report.constData();
        qsizetype left = report.size();
        // A write may take only part of the report, so the rest is offered again.
        while (left > 0) {
            const ssize_t put = write(channel[1], data, left);
            if (put <= 0)
                break;
            data += put;
            left -= put;
        }
        // No destructor of the parent's objects (the working folder) may run here.
        _exit(0);
    }
    // The pipe reports its end only when no write end is open; with this one left open the loop
    // below would wait forever.
    close(channel[1]);
    QByteArray report;
    char chunk[256];
    // One deadline covers the whole run and is not renewed by each chunk. Without a bound the
    // remaining time is -1, which poll takes as no limit.
    const QDeadlineTimer deadline(boundMilliseconds < 0 ? QDeadlineTimer::Forever
                                                        : QDeadlineTimer(boundMilliseconds));
    bool hung = false;
    for (;;) {
        pollfd ready{channel[0], POLLIN, 0};
        const qint64 left = deadline.remainingTime();
        if (poll(&ready, 1, left < 0 ? -1 : int(left)) == 0) {
            hung = true;
            kill(child, SIGKILL);
            break;
        }
        const ssize_t got = read(channel[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        report.append(chunk, got);
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Asked before the status, because a child killed for its time would otherwise count as
    // crashed.
    if (hung)
        return QStringLiteral("hung");
    // A child ended by a signal also closes the pipe, so whatever part of a report arrived is
    // dropped here.
    if (!WIFEXITED(status))
        return QStringLiteral("child crashed");
    return QString::fromUtf8(report);
}
#endif

QStringList FolderEntries(const QString& relative) {
    QStringList entries = QDir(relative).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    entries.removeOne(QStringLiteral("catalogue.lock"));
    return entries;
}

// Google Test finds this by the argument's namespace, so it has to stay in the global one beside
// QString.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << '{' << texts.join(QStringLiteral(", ")).toStdString() << '}';
}

#ifndef _WIN32
TStoppedHolder::TStoppedHolder(const QString& folder, bool writer, const QString& writerName) {
    int ready[2];
    if (pipe(ready) != 0)
        return;
    const pid_t child = fork();
    child_ = child;
    if (child == 0) {
        close(ready[0]);
        if (!writerName.isEmpty())
            SetCatalogueWriterName(writerName);
        // Declared outside the condition so that the writer's lock lives on while the child is
        // stopped.
        std::optional<TCatalogueLock> lock;
        if (writer)
            lock.emplace(folder);
        const TCatalogueFilesLock files(folder, writer ? TCatalogueFilesLock::Renaming
                                                       : TCatalogueFilesLock::Reading);
        // A holder that cannot say it is ready is not taken for stopped.
        if (write(ready[1], "x", 1) != 1)
            _exit(1);
        raise(SIGSTOP);
        // Should the child be continued, it waits here with its locks still held.
        pause();
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    int status = 0;
    // The byte proves that the locks are taken, the wait status that the child has really stopped;
    // the byte is sent before the stop, so neither is enough alone. A child that dies early closes
    // the pipe, the read gives 0 and stopped_ stays false.
    stopped_ = child > 0 && read(ready[0], &byte, 1) == 1 &&
               waitpid(child, &status, WUNTRACED) == child && WIFSTOPPED(status);
    close(ready[0]);
}

TStoppedHolder::~TStoppedHolder() {
    // After a failed fork child_ is -1, and kill with -1 would signal every process this user may
    // reach.
    if (child_ > 0) {
        kill(pid_t(child_), SIGKILL);
        waitpid(pid_t(child_), nullptr, 0);
    }
}
#else
// No child is started, so Stopped() stays false and Pid() stays -1.
TStoppedHolder::TStoppedHolder(const QString&, bool, const QString&) {}
TStoppedHolder::~TStoppedHolder() = default;
#endif
