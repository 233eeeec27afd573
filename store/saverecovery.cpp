// SPDX-License-Identifier: GPL-3.0-or-later
#include "saverecovery.h"

#include "store/filecalls.h"
#include "store/ioerror.h"
#include "toolkit/core/exception.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>

namespace {

bool Exists(const std::string& path) {
    TFileInfo info;
    return PathInfo(path.c_str(), info) == 0;
}

QString Shown(const std::string& path) {
    return QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(path)));
}

// Changes nothing and tells the author which files are left for them to judge.
[[noreturn]] void CannotDecide(const TSaveLayout& layout, const QString& why) {
    QStringList kept;
    for (const TSaveNames& names : layout.Files) {
        for (const std::string* path : {&names.Target, &names.Backup, &names.Temporary}) {
            if (Exists(*path))
                kept << Shown(*path);
        }
    }
    for (const std::string* path : {&layout.Begun, &layout.Committed}) {
        if (Exists(*path))
            kept << Shown(*path);
    }
    throw Exception(QStringLiteral("Прерванное сохранение каталога не удалось ни завершить, ни "
                                   "отменить: %1. Каталог не загружен; все файлы оставлены "
                                   "как были: %2")
                        .arg(why, kept.join(QStringLiteral(", "))));
}

QString Damaged(const std::string& path) {
    return QStringLiteral("файл %1 не совпадает с записанным при сохранении").arg(Shown(path));
}

QString Missing(const std::string& path) {
    return QStringLiteral("нет файла %1").arg(Shown(path));
}

void Check(int err) {
    if (err != 0)
        RaiseErrnoInOutError(err, false);
}

void RemoveIfPresent(const std::string& path) {
    if (Exists(path))
        Check(UnlinkFile(path.c_str()));
}

// What the roll-back does to one file to bring its old content back.
enum class TRollBack {
    Keep,          // the old file (or no file, as before) is in place
    DropBackup,    // the backup is a second name of the old file, still in place
    RestoreBackup, // the backup holds the old file: it takes the name again
    RemoveNew,     // there was no old file: the new one goes
};

TRollBack PlanRollBack(const TSaveLayout& layout, const TSaveNames& names,
                       const TFileContents& file) {
    TFileInfo target;
    TFileInfo backup;
    const bool hasTarget = PathInfo(names.Target.c_str(), target) == 0;
    const bool hasBackup = PathInfo(names.Backup.c_str(), backup) == 0;
    if (!file.HadOld) {
        if (!hasTarget)
            return TRollBack::Keep;
        if (!FileHolds(names.Target, file.NewSize, file.NewHash))
            CannotDecide(layout, Damaged(names.Target));
        return TRollBack::RemoveNew;
    }
    if (hasBackup && hasTarget && SameFile(target, backup))
        return TRollBack::DropBackup;
    const std::string& old = hasBackup ? names.Backup : names.Target;
    if (!hasBackup && !hasTarget)
        CannotDecide(layout, Missing(names.Target));
    if (!FileHolds(old, file.OldSize, file.OldHash))
        CannotDecide(layout, Damaged(old));
    return hasBackup ? TRollBack::RestoreBackup : TRollBack::Keep;
}

// Every old file back under its name, then the records go: the commit record
// (a cut-off one) first, so that a crash in between finds nothing to undo.
void RollBack(const TSaveLayout& layout, const TSaveRecord& record) {
    TRollBack plan[3];
    for (int i = 0; i < 3; ++i)
        plan[i] = PlanRollBack(layout, layout.Files[i], record.Files[i]);
    for (int i = 0; i < 3; ++i) {
        const TSaveNames& names = layout.Files[i];
        if (plan[i] == TRollBack::DropBackup)
            Check(UnlinkFile(names.Backup.c_str()));
        else if (plan[i] == TRollBack::RestoreBackup) {
            // The new file goes first where a rename cannot replace (Windows);
            // a crash in between still finds the backup and the record.
            RemoveIfPresent(names.Target);
            Check(RenameFile(names.Backup.c_str(), names.Target.c_str()));
        } else if (plan[i] == TRollBack::RemoveNew)
            Check(UnlinkFile(names.Target.c_str()));
        RemoveIfPresent(names.Temporary);
    }
    Check(SyncSaveFolders(layout));
    RemoveIfPresent(layout.Committed);
    Check(UnlinkFile(layout.Begun.c_str()));
    Check(SyncFolder(layout.Base.c_str()));
}

// The new files stay; the old copies and the records go, the record of the
// save under way before the commit record, so that a crash in between still
// finds the commit.
void FinishSave(const TSaveLayout& layout, const TSaveRecord& record) {
    for (int i = 0; i < 3; ++i) {
        const TSaveNames& names = layout.Files[i];
        if (!FileHolds(names.Target, record.Files[i].NewSize, record.Files[i].NewHash))
            CannotDecide(layout,
                         Exists(names.Target) ? Damaged(names.Target) : Missing(names.Target));
    }
    for (const TSaveNames& names : layout.Files) {
        RemoveIfPresent(names.Backup);
        RemoveIfPresent(names.Temporary);
    }
    Check(SyncSaveFolders(layout));
    if (Exists(layout.Begun)) {
        Check(UnlinkFile(layout.Begun.c_str()));
        Check(SyncFolder(layout.Base.c_str()));
    }
    Check(UnlinkFile(layout.Committed.c_str()));
    Check(SyncFolder(layout.Base.c_str()));
}

// No save got as far as replacing a file: its temporary files and a record cut
// off while it was written go. A backup beside its file is someone's spare copy
// and stays; a backup without its file is the only copy left and is not guessed at.
void ClearLeftovers(const TSaveLayout& layout) {
    for (const TSaveNames& names : layout.Files) {
        if (!Exists(names.Target) && Exists(names.Backup))
            CannotDecide(layout, Missing(names.Target));
    }
    for (const TSaveNames& names : layout.Files) {
        // A folder of that name is not a leftover of ours; it stays.
        if (Exists(names.Temporary))
            UnlinkFile(names.Temporary.c_str());
    }
    for (const std::string* record : {&layout.Committed, &layout.Begun}) {
        if (Exists(*record))
            UnlinkFile(record->c_str());
    }
}

} // namespace

void RecoverInterruptedSave(const TSaveLayout& layout) {
    TRecordState begun = TRecordState::Absent;
    TRecordState committed = TRecordState::Absent;
    TSaveRecord begunRecord;
    TSaveRecord committedRecord;
    Check(ReadSaveRecord(layout.Committed, committed, committedRecord));
    Check(ReadSaveRecord(layout.Begun, begun, begunRecord));
    if (committed == TRecordState::Complete)
        FinishSave(layout, committedRecord);
    else if (begun == TRecordState::Complete)
        RollBack(layout, begunRecord);
    else
        ClearLeftovers(layout);
}
