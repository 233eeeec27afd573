// SPDX-License-Identifier: GPL-3.0-or-later
#include "saverecovery.h"

#include "store/filecalls.h"
#include "store/ioerror.h"
#include "toolkit/core/exception.h"
#include "toolkit/core/filenames.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace {

QString WhyInWords(ESaveUndecided::TWhy why, const QString& file) {
    const QString shown = QDir::toNativeSeparators(file);
    switch (why) {
    case ESaveUndecided::TWhy::Damaged:
        return QStringLiteral("файл %1 не совпадает с записанным при сохранении").arg(shown);
    case ESaveUndecided::TWhy::Missing:
        return QStringLiteral("нет файла %1").arg(shown);
    case ESaveUndecided::TWhy::CutOffBeside:
        return QStringLiteral("запись сохранения оборвана, а рядом лежит копия %1").arg(shown);
    case ESaveUndecided::TWhy::Unproven:
        return QStringLiteral("файл %1 лежит за ссылкой или вне папки base, и запись сохранения "
                              "не доказывает, что его сделала эта программа на этом компьютере")
            .arg(shown);
    }
    return shown;
}

QString ShownList(const QStringList& paths) {
    QStringList shown;
    for (const QString& path : paths)
        shown << QDir::toNativeSeparators(path);
    return shown.join(QStringLiteral(", "));
}

} // namespace

ESaveUndecided::ESaveUndecided(TWhy why, const QString& file, const QStringList& kept)
    : Exception(QStringLiteral("Прерванное сохранение каталога не удалось ни завершить, ни "
                               "отменить: %1. Каталог не загружен; все файлы оставлены "
                               "как были: %2")
                    .arg(WhyInWords(why, file), ShownList(kept))),
      why_(why), file_(file), kept_(kept) {}

QString RecoveryNotesText(const TRecoveryNotes& notes) {
    QStringList texts;
    for (const TRecoveryNote& note : notes) {
        switch (note.Kind) {
        case TRecoveryNote::TKind::KeptAside:
            texts << QStringLiteral("файл %1 сделан прерванным сохранением и отложен как %2")
                         .arg(QDir::toNativeSeparators(note.File),
                              QDir::toNativeSeparators(note.Aside));
            break;
        case TRecoveryNote::TKind::PostersKept:
            texts << QStringLiteral("файл %1 о постерах прерванного сохранения не читается: "
                                    "постеры оставлены как были")
                         .arg(QDir::toNativeSeparators(note.File));
            break;
        case TRecoveryNote::TKind::SaveLeft:
            texts << QStringLiteral("запись %1 прерванного сохранения называет файлы за ссылкой "
                                    "или вне папки base: при открытии все файлы оставлены как "
                                    "были (%2); сохранение завершит или отменит прерванное, "
                                    "если докажет эти файлы своими")
                         .arg(QDir::toNativeSeparators(note.File), ShownList(note.Left));
            break;
        case TRecoveryNote::TKind::PostersLeft:
            texts << QStringLiteral("файл %1 о постерах прерванного сохранения называет постеры "
                                    "в папке %2, которая является ссылкой: постеры оставлены "
                                    "как были")
                         .arg(QDir::toNativeSeparators(note.File), ShownList(note.Left));
            break;
        }
    }
    return texts.join(QStringLiteral("; "));
}

namespace {

bool Exists(const std::string& path) {
    TFileInfo info;
    return PathInfo(path.c_str(), info) == 0;
}

QString Decoded(const std::string& path) {
    return DecodedFileName(path);
}

// Every file a save of the layout may have left, as it is there.
QStringList FilesOfSave(const TSaveLayout& layout) {
    QStringList files;
    for (const TSaveNames& names : layout.Files) {
        for (const std::string* path : {&names.Target, &names.Backup, &names.Temporary}) {
            if (Exists(*path))
                files << Decoded(*path);
        }
    }
    for (const std::string* path : {&layout.Begun, &layout.Committed}) {
        if (Exists(*path))
            files << Decoded(*path);
    }
    return files;
}

// Changes nothing and tells the author which files are left for them to judge.
[[noreturn]] void CannotDecide(const TSaveLayout& layout, ESaveUndecided::TWhy why,
                               const std::string& file) {
    throw ESaveUndecided(why, Decoded(file), FilesOfSave(layout));
}

[[noreturn]] void Damaged(const TSaveLayout& layout, const std::string& path) {
    CannotDecide(layout, ESaveUndecided::TWhy::Damaged, path);
}

[[noreturn]] void CutOffBeside(const TSaveLayout& layout, const std::string& backup) {
    CannotDecide(layout, ESaveUndecided::TWhy::CutOffBeside, backup);
}

[[noreturn]] void Missing(const TSaveLayout& layout, const std::string& path) {
    CannotDecide(layout, ESaveUndecided::TWhy::Missing, path);
}

// A file beyond a link out of "base" that the record does not prove the save's.
[[noreturn]] void Unproven(const TSaveLayout& layout, const std::string& path) {
    CannotDecide(layout, ESaveUndecided::TWhy::Unproven, path);
}

// A step on a file beyond a link needs the file to have the identity the
// record gives; in "base" the names are the program's own and the sizes and
// hashes decide, as they always have.
void RequireProof(const TSaveLayout& layout, const TSaveNames& names, const std::string& path,
                  const TFileIdentity& identity) {
    if (names.Beyond && !HasIdentity(path, identity))
        Unproven(layout, path);
}

// A target that is there but not as written, or not there at all.
[[noreturn]] void DamagedOrMissing(const TSaveLayout& layout, const std::string& path) {
    if (Exists(path))
        Damaged(layout, path);
    Missing(layout, path);
}

// The recovery's file calls: a failure names the file and what was done to it.
void Remove(const std::string& path) {
    if (const int err = UnlinkFile(path.c_str()); err != 0)
        RaiseFileCallError(err, TFileCall::Remove, path);
}

void Rename(const std::string& from, const std::string& to) {
    if (const int err = RenameFile(from.c_str(), to.c_str()); err != 0)
        RaiseFileCallError(err, TFileCall::Rename, from, to);
}

void Sync(const std::string& folder) {
    if (const int err = SyncFolder(folder.c_str()); err != 0)
        RaiseFileCallError(err, TFileCall::Write, folder);
}

void SyncFolders(const TSaveLayout& layout) {
    std::string failed;
    if (const int err = SyncSaveFolders(layout, &failed); err != 0)
        RaiseFileCallError(err, TFileCall::Write, failed);
}

void ReadRecord(const std::string& path, TRecordState& state, TSaveRecord& record) {
    if (const int err = ReadSaveRecord(path, state, record); err != 0)
        RaiseFileCallError(err, TFileCall::Read, path);
}

// The two records of a save, as they are on disk.
struct TSaveRecords {
    TRecordState Begun = TRecordState::Absent;
    TRecordState Committed = TRecordState::Absent;
    TSaveRecord BegunRecord;
    TSaveRecord CommittedRecord;

    // A record was cut off while it was written.
    bool CutOff() const {
        return Committed == TRecordState::Incomplete || Begun == TRecordState::Incomplete;
    }
};

TSaveRecords ReadRecords(const TSaveLayout& layout) {
    TSaveRecords records;
    ReadRecord(layout.Committed, records.Committed, records.CommittedRecord);
    ReadRecord(layout.Begun, records.Begun, records.BegunRecord);
    return records;
}

void RemoveIfPresent(const std::string& path) {
    if (Exists(path))
        Remove(path);
}

// What the roll-back does to one file to bring its old content back.
enum class TRollBack {
    Keep,          // the old file (or no file, as before) is in place
    DropBackup,    // the backup is a second name of the old file, still in place
    RestoreBackup, // the backup holds the old file: it takes the name again
    KeepAside,     // there was no old file: the new one steps aside, under a name of its own
};

// A free name in "base" for a catalogue file that a save cut off had made:
// "records.dat.undone", then "records.dat.undone2" and on.
std::string AsideName(const TSaveLayout& layout, const TSaveNames& names) {
    const std::size_t slash = names.Path.rfind('/');
    const std::string name =
        layout.Base + "/" +
        (slash == std::string::npos ? names.Path : names.Path.substr(slash + 1));
    for (int n = 1;; ++n) {
        const std::string candidate = name + ".undone" + (n == 1 ? "" : std::to_string(n));
        if (!Exists(candidate))
            return candidate;
    }
}

// A temporary file goes where it holds what the record says the save wrote,
// or where it lies in "base", whose names of that kind are the program's own;
// beside a link's target elsewhere any other file of that name stays.
// Beyond a link the record must also prove it the very file the save made.
bool MayRemoveTemporary(const TSaveNames& names, const TFileContents* file) {
    if (!Exists(names.Temporary))
        return false;
    if (!names.Beyond)
        return true;
    return file && HasIdentity(names.Temporary, file->NewFile) &&
           FileHolds(names.Temporary, file->NewSize, file->NewHash);
}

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
            Damaged(layout, names.Target);
        RequireProof(layout, names, names.Target, file.NewFile);
        return TRollBack::KeepAside;
    }
    if (hasBackup && hasTarget && SameFile(target, backup)) {
        RequireProof(layout, names, names.Backup, file.OldFile);
        return TRollBack::DropBackup;
    }
    // The backup takes the name again only in place of the save's own new file.
    if (hasBackup && hasTarget && !FileHolds(names.Target, file.NewSize, file.NewHash))
        Damaged(layout, names.Target);
    const std::string& old = hasBackup ? names.Backup : names.Target;
    if (!hasBackup && !hasTarget)
        Missing(layout, names.Target);
    if (!FileHolds(old, file.OldSize, file.OldHash))
        Damaged(layout, old);
    if (!hasBackup)
        return TRollBack::Keep;
    RequireProof(layout, names, names.Backup, file.OldFile);
    if (hasTarget)
        RequireProof(layout, names, names.Target, file.NewFile);
    return TRollBack::RestoreBackup;
}

// Every old file back under its name, then the records go: the commit record
// (a cut-off one) first, so that a crash in between finds nothing to undo.
void RollBack(const TSaveLayout& layout, const TSaveRecord& record, bool ownSave,
              TRecoveryNotes& notes) {
    TRollBack plan[3];
    for (int i = 0; i < 3; ++i)
        plan[i] = PlanRollBack(layout, layout.Files[i], record.Files[i]);
    for (int i = 0; i < 3; ++i) {
        const TSaveNames& names = layout.Files[i];
        if (plan[i] == TRollBack::DropBackup)
            Remove(names.Backup);
        else if (plan[i] == TRollBack::RestoreBackup) {
            // The new file goes first where a rename cannot replace (Windows);
            // a crash in between still finds the backup and the record.
            RemoveIfPresent(names.Target);
            Rename(names.Backup, names.Target);
        } else if (plan[i] == TRollBack::KeepAside && ownSave) {
            Remove(names.Target);
        } else if (plan[i] == TRollBack::KeepAside) {
            // The catalogue's own name steps aside (a link stays a link, its
            // target where it is): no file is ever deleted to undo a save.
            const std::string aside = AsideName(layout, names);
            Rename(names.Path, aside);
            notes << TRecoveryNote{
                TRecoveryNote::TKind::KeptAside, Decoded(names.Path), Decoded(aside), {}};
        }
        if (MayRemoveTemporary(names, &record.Files[i]))
            Remove(names.Temporary);
    }
    SyncFolders(layout);
    RemoveIfPresent(layout.Committed);
    Remove(layout.Begun);
    Sync(layout.Base);
}

// The new files stay; the old copies and the records go, the record of the
// save under way before the commit record, so that a crash in between still
// finds the commit.
void FinishSave(const TSaveLayout& layout, const TSaveRecord& record) {
    for (int i = 0; i < 3; ++i) {
        const TSaveNames& names = layout.Files[i];
        if (!FileHolds(names.Target, record.Files[i].NewSize, record.Files[i].NewHash))
            DamagedOrMissing(layout, names.Target);
        // Beyond a link, a commit that its new file does not prove is no commit of ours.
        RequireProof(layout, names, names.Target, record.Files[i].NewFile);
    }
    // Only a backup that holds the old side of this save goes.
    for (int i = 0; i < 3; ++i) {
        const TSaveNames& names = layout.Files[i];
        const TFileContents& file = record.Files[i];
        if (file.HadOld && FileHolds(names.Backup, file.OldSize, file.OldHash) &&
            (!names.Beyond || HasIdentity(names.Backup, file.OldFile)))
            Remove(names.Backup);
        if (MayRemoveTemporary(names, &file))
            Remove(names.Temporary);
    }
    SyncFolders(layout);
    if (Exists(layout.Begun)) {
        Remove(layout.Begun);
        Sync(layout.Base);
    }
    Remove(layout.Committed);
    Sync(layout.Base);
}

// No save got as far as replacing a file: its temporary files and a record cut
// off while it was written go. A backup beside its file is someone's spare copy
// and stays; a backup without its file is the only copy left and is not guessed at.
//
// A record cut off while it was written beside backups cannot tell whether
// they are the old side of a save that replaced its files: nothing is guessed.
void ClearLeftovers(const TSaveLayout& layout, bool cutOffRecord) {
    for (const TSaveNames& names : layout.Files) {
        if (!Exists(names.Target) && Exists(names.Backup))
            Missing(layout, names.Target);
        if (cutOffRecord && Exists(names.Backup))
            CutOffBeside(layout, names.Backup);
    }
    for (const TSaveNames& names : layout.Files) {
        // A folder of that name is not a leftover of ours; it stays.
        if (MayRemoveTemporary(names, nullptr))
            UnlinkFile(names.Temporary.c_str());
    }
    for (const std::string* record : {&layout.Committed, &layout.Begun}) {
        if (IsCutOffRecord(*record))
            UnlinkFile(record->c_str());
    }
}

} // namespace

void PlanReading(const TSaveLayout& layout, std::string (&sources)[3]) {
    const TSaveRecords records = ReadRecords(layout);
    for (int i = 0; i < 3; ++i)
        sources[i] = layout.Files[i].Path;
    if (records.Committed == TRecordState::Complete) {
        for (int i = 0; i < 3; ++i) {
            const TSaveNames& names = layout.Files[i];
            const TFileContents& file = records.CommittedRecord.Files[i];
            if (!FileHolds(names.Target, file.NewSize, file.NewHash))
                DamagedOrMissing(layout, names.Target);
            RequireProof(layout, names, names.Target, file.NewFile);
        }
    } else if (records.Begun == TRecordState::Complete) {
        for (int i = 0; i < 3; ++i) {
            const TSaveNames& names = layout.Files[i];
            const TRollBack plan = PlanRollBack(layout, names, records.BegunRecord.Files[i]);
            if (plan == TRollBack::RestoreBackup)
                sources[i] = names.Backup;
            else if (plan == TRollBack::KeepAside)
                sources[i].clear();
        }
    } else {
        const bool cutOff = records.CutOff();
        for (const TSaveNames& names : layout.Files) {
            if (!Exists(names.Target) && Exists(names.Backup))
                Missing(layout, names.Target);
            if (cutOff && Exists(names.Backup))
                CutOffBeside(layout, names.Backup);
        }
    }
}

TRecoveryNotes RecoverInterruptedSave(const TSaveLayout& layout, TCatalogueUse use, bool ownSave) {
    TRecoveryNotes notes;
    const TSaveRecords records = ReadRecords(layout);
    const bool committed = records.Committed == TRecordState::Complete;
    const bool begun = records.Begun == TRecordState::Complete;
    // An opening acts on no file beyond a link: the whole save waits for a
    // writer, so that no part of it is finished and another undone.
    const bool beyond = std::any_of(std::begin(layout.Files), std::end(layout.Files),
                                    [](const TSaveNames& names) { return names.Beyond; });
    if (use == TCatalogueUse::Opening && beyond && (committed || begun))
        return {TRecoveryNote{TRecoveryNote::TKind::SaveLeft,
                              Decoded(committed ? layout.Committed : layout.Begun), QString(),
                              FilesOfSave(layout)}};
    if (records.Committed == TRecordState::Complete)
        FinishSave(layout, records.CommittedRecord);
    else if (records.Begun == TRecordState::Complete)
        RollBack(layout, records.BegunRecord, ownSave, notes);
    else
        ClearLeftovers(layout, records.CutOff());
    return notes;
}
