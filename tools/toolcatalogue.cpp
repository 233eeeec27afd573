// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolcatalogue.h"

#include "toolfiles.h"
#include "toolmessages.h"

#include "store/cataloguefiles.h"
#include "store/cataloguefolder.h"
#include "toolkit/core/exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

// Wraps the store's load, lock and save for the subcommands and turns their failures into messages
// that name the folder or the file. A reading subcommand needs LoadForReading alone. A changing
// one takes TToolLock, then calls LoadForWriting, then SaveCatalogueTo, in the order
// ChangeCatalogue shows, so that the tables it saves were read under the same lock. The same
// TLinksOut goes to all three steps, since each asks about links again. TMadeFolders works apart
// from this and remembers created folders so that a failed command can remove them.
QString Shown(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

void RequireBase(const QString& folder) {
    if (!QFileInfo(BaseFolderOf(folder)).isDir())
        throw Exception(QStringLiteral("\"%1\" holds no catalogue: there is no folder \"%2\"")
                            .arg(Shown(folder), Shown(BaseFolderOf(folder))));
}

// A catalogue file that is no plain file (a FIFO would hold the load up, a
// dangling link read as an empty table) is refused before the load.
void RequirePlainFiles(const QString& folder) {
    for (const char* name : CatalogueDataFileNames) {
        const QString path = TCatalogueFolder(folder).PathOf(name);
        if (const QString kind = KindOfNonPlainFile(path); !kind.isEmpty())
            throw Exception(QStringLiteral("%1 is %2, not a plain file")
                                .arg(QDir::toNativeSeparators(path), kind));
    }
}

// The store's error with its file when it names one, else with the folder.
QString InWords(const Exception& error, const char* doing, const QString& folder) {
    const auto* io = dynamic_cast<const EInOutError*>(&error);
    if (io && io->SystemError() != 0 && !io->Path().isEmpty())
        return ToolMessageOf(error);
    return QStringLiteral("cannot %1 the catalogue in \"%2\": %3")
        .arg(QLatin1String(doing), Shown(folder), ToolMessageOf(error));
}

QString LockFileKindInWords(const ELockFileUnusable& unusable) {
    switch (unusable.Kind()) {
    case ELockFileUnusable::TKind::Link: {
        // QFileInfo::exists follows the link, so it is false for a link whose target is gone, and
        // that tells a dangling link from a working one.
        const QFileInfo link(unusable.Path());
        return QStringLiteral("%1 to %2")
            .arg(link.exists() ? QStringLiteral("a symbolic link")
                               : QStringLiteral("a dangling symbolic link"),
                 QDir::toNativeSeparators(link.symLinkTarget()));
    }
    case ELockFileUnusable::TKind::Fifo:
        return QStringLiteral("a FIFO");
    case ELockFileUnusable::TKind::Folder:
        return QStringLiteral("a folder");
    case ELockFileUnusable::TKind::Device:
        return QStringLiteral("a device");
    case ELockFileUnusable::TKind::Socket:
        return QStringLiteral("a socket");
    case ELockFileUnusable::TKind::HardLink:
        return QStringLiteral("a file with other names (a hard link)");
    case ELockFileUnusable::TKind::Other:
        break;
    }
    return QStringLiteral("a special file");
}

// The lock's refusals in the tool's words; empty for any other error.
QString LockProblemInWords(const Exception& error, const QString& folder) {
    // Both casts are on pointers, so an error of another type gives null and falls through instead
    // of throwing. For the two lock errors the result is never empty, which the catch clauses of
    // TToolLock rely on.
    if (const auto* unusable = dynamic_cast<const ELockFileUnusable*>(&error))
        return QStringLiteral("the catalogue in \"%1\" cannot be changed: its lock file %2 is %3, "
                              "not a plain file; nothing was changed (remove it, and the next "
                              "writer makes a new one)")
            .arg(Shown(folder), QDir::toNativeSeparators(unusable->Path()),
                 LockFileKindInWords(*unusable));
    const auto* busy = dynamic_cast<const ECatalogueBusy*>(&error);
    if (!busy)
        return {};
    const QString holder =
        busy->Holder().isEmpty() ? QStringLiteral("another program") : busy->Holder();
    // Each state promises something different: Renaming says that nothing was read, Reading names
    // no holder, and Writing leaves the switch for the general message below.
    switch (busy->Busy()) {
    case ECatalogueBusy::TBusy::Renaming:
        return QStringLiteral("the catalogue in \"%1\" is being changed by %2, which has not "
                              "finished replacing its files (it may be stopped); nothing was "
                              "read, run the command again when it is done")
            .arg(Shown(folder), holder);
    case ECatalogueBusy::TBusy::Reading:
        return QStringLiteral("the catalogue in \"%1\" is being read by another program, which "
                              "has not finished (it may be stopped); nothing was changed, run "
                              "the command again when it is done")
            .arg(Shown(folder));
    case ECatalogueBusy::TBusy::Writing:
        break;
    }
    return QStringLiteral("the catalogue in \"%1\" is being changed by %2; nothing was changed, "
                          "run the command again when it is done")
        .arg(Shown(folder), holder);
}

void Load(TCatalogue& catalogue, const QString& folder, TCatalogueAccess access,
          TCatalogueUse use) {
    // Stands outside the try block because its messages are already complete; inside it they would
    // be wrapped a second time by InWords.
    RequirePlainFiles(folder);
    try {
        LoadCatalogue(catalogue, folder, access, use);
    } catch (const Exception& error) {
        // Lock refusals are tried first, since they are whole messages with the folder in them. An
        // empty answer means the error is of another kind and gets the general wording.
        if (const QString refusal = LockProblemInWords(error, folder); !refusal.isEmpty())
            throw Exception(refusal);
        throw Exception(InWords(error, "read", folder));
    }
}

} // namespace

QString BaseFolderOf(const QString& folder) {
    return TCatalogueFolder(folder).Base();
}

void LoadForReading(TCatalogue& catalogue, const QString& folder) {
    RequireBase(folder);
    Load(catalogue, folder, TCatalogueAccess::ReadOnly, TCatalogueUse::Opening);
}

TFollowLinkOut FollowLinksOut(TLinksOut links) {
    // Refusing is a default-made TFollowLinkOut; following is a function that answers yes to every
    // link, whatever its two arguments are.
    if (links == TLinksOut::Refuse)
        return {};
    return [](const QString&, const QString&) { return true; };
}

TLinksOut LinksOutOf(const TToolArguments& parsed) {
    return parsed.Has(QLatin1String(FollowLinksOption.Name)) ? TLinksOut::Follow
                                                             : TLinksOut::Refuse;
}

QString FollowLinksHelp() {
    return QStringLiteral(
        "  --follow-links  writes through a catalogue file that is a symbolic link to a\n"
        "                  file outside FOLDER (refused without it, as a catalogue from\n"
        "                  elsewhere may link to any file of yours)\n");
}

void LoadForWriting(TCatalogue& catalogue, const QString& folder, bool mayBeEmpty,
                    TLinksOut links) {
    // With mayBeEmpty only a missing "base" is let through. One that exists must still be a
    // folder, so a plain file of that name is refused either way.
    if (!mayBeEmpty || QFileInfo::exists(BaseFolderOf(folder)))
        RequireBase(folder);
    // A link out of the catalogue folder is the user's to allow before this
    // writer touches anything there: its load may finish a save cut off
    // beyond the link, and its posters go into a linked poster folder.
    const auto refused = [&](const Exception& error) {
        return Exception(QStringLiteral("cannot save the catalogue in \"%1\": %2")
                             .arg(Shown(folder), ToolMessageOf(error)));
    };
    try {
        RequireLinksInCatalogue(folder, FollowLinksOut(links));
        RequirePosterFolderInCatalogue(folder, FollowLinksOut(links));
    } catch (const Exception& error) {
        throw refused(error);
    }
    Load(catalogue, folder, TCatalogueAccess::ReadWrite, TCatalogueUse::Writing);
    try {
        // Needs the loaded tables, so it follows the load. Checking here stops the command before
        // it has worked on tables that this check rejects, and not only at the save.
        RequireCatalogueWhole(catalogue);
    } catch (const Exception& error) {
        throw refused(error);
    }
}

TToolLock::TToolLock(const QString& folder, TToolIo& io, TLinksOut links) {
    try {
        // Without a "base" folder there is no link to judge, so the check is skipped. It has to
        // come before TakeWriterLock, which would otherwise reach through the link.
        if (QFileInfo(BaseFolderOf(folder)).isDir())
            RequireBaseInCatalogue(folder, FollowLinksOut(links));
    } catch (const ELinkOutOfCatalogue& error) {
        throw Exception(QStringLiteral("cannot save the catalogue in \"%1\": %2")
                            .arg(Shown(folder), ToolMessageOf(error)));
    }
    TLockWait wait;
    // Captures io and folder by reference, so the callback is good only during this constructor.
    // The line is written only to a terminal, which keeps it out of redirected error output, and
    // flushed at once so that it shows while the wait lasts.
    wait.Waiting = [&](const QString& holder) {
        if (io.ErrIsTerminal) {
            io.Err << QStringLiteral("waiting for %1, which is changing the catalogue in \"%2\"\n")
                          .arg(holder.isEmpty() ? QStringLiteral("another program") : holder,
                               Shown(folder));
            io.Err.flush();
        }
    };
    // A lock file that cannot be made (a read-only medium, a full disk) is one
    // no other writer holds either: the load then says what stops the command.
    try {
        // The lock is owned by lock_ and so lasts as long as this object; the caller has to keep
        // the object alive until its save is over.
        lock_ = TakeWriterLock(folder, TLockFor::Changing, wait);
    } catch (const ELockFileUnusable& unusable) {
        throw Exception(LockProblemInWords(unusable, folder));
    } catch (const ECatalogueBusy& busy) {
        throw Exception(LockProblemInWords(busy, folder));
    }
}

void SaveCatalogueTo(TCatalogue& catalogue, const QString& folder, TLinksOut links) {
    try {
        // The link choice is passed again, because the answer given to LoadForWriting does not
        // carry over to the save.
        SaveCatalogue(catalogue, folder, {}, {}, FollowLinksOut(links));
    } catch (const Exception& error) {
        if (const QString refusal = LockProblemInWords(error, folder); !refusal.isEmpty())
            throw Exception(refusal);
        QString message = QStringLiteral("cannot save the catalogue in \"%1\": %2")
                              .arg(Shown(folder), ToolMessageOf(error));
        // A file that vanished under the save was taken by another writer.
        if (const auto* io = dynamic_cast<const EInOutError*>(&error);
            io && io->SystemError() == ENOENT)
            message += QStringLiteral(" (another program changed the catalogue meanwhile)");
        throw Exception(message);
    }
}

void ChangeCatalogue(TCatalogue& catalogue, const QString& folder, bool dryRun, TToolIo& io,
                     const std::function<bool()>& change, TLinksOut links) {
    // A dry run takes no lock and runs the same change on the tables in memory. Its answer is
    // ignored, as there is no save to decide on.
    if (dryRun) {
        LoadForReading(catalogue, folder);
        change();
        return;
    }
    // Has to be a named variable: an unnamed temporary would give the lock up at the end of this
    // statement, before the load. If the change throws, the save is skipped and unwinding releases
    // the lock.
    const TToolLock lock(folder, io, links);
    LoadForWriting(catalogue, folder, false, links);
    if (change())
        SaveCatalogueTo(catalogue, folder, links);
}

void TMadeFolders::Make(const QString& path) {
    QStringList missing;
    // Climbs from the wanted folder to the first one that exists and puts each missing one in
    // front, so that parents are made before children: for /a/b/c with only /a there, the list is
    // /a/b, /a/b/c.
    for (QString at = QFileInfo(path).absoluteFilePath(); !QFileInfo::exists(at);
         at = QFileInfo(at).path())
        missing.prepend(at);
    for (const QString& folder : missing) {
        if (!QDir().mkdir(folder))
            throw Exception(QStringLiteral("cannot make the folder \"%1\"").arg(Shown(folder)));
        // Noted right after each mkdir, so that when a deeper folder fails, Undo still knows the
        // ones already made.
        made_.append(folder);
    }
}

void TMadeFolders::Undo() {
    while (!made_.isEmpty()) {
        // Taking from the end removes children before their parents, and leaves the list empty, so
        // a second Undo does nothing.
        const QString folder = made_.takeLast();
        // The results of both removals are ignored. A folder without a lock file is fine, and
        // rmdir refuses one that holds anything else, so files put there meanwhile stay.
        QFile::remove(QDir(folder).filePath(QStringLiteral("catalogue.lock")));
        QDir().rmdir(folder);
    }
}
