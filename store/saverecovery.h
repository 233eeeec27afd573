// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/saverecord.h"
#include "toolkit/core/exception.h"

#include <QList>
#include <QString>
#include <QStringList>

// A save cut off that the recovery can neither finish nor undo: why, the file
// that shows it and the files left as they were go along for messages in
// other words; the window shows the message alone.
class ESaveUndecided : public Exception {
public:
    enum class TWhy {
        Damaged,      // File does not hold what the save's record says
        Missing,      // there is no File
        CutOffBeside, // the record was cut off while written, and the copy File lies beside it
    };
    ESaveUndecided(TWhy why, const QString& file, const QStringList& kept);
    TWhy Why() const { return why_; }
    const QString& File() const { return file_; }
    const QStringList& Kept() const { return kept_; }

private:
    TWhy why_;
    QString file_;
    QStringList kept_;
};

// What the recovery tells the author of, as data, for each reader to word.
struct TRecoveryNote {
    enum class TKind {
        KeptAside,   // File was made by the cut-off save and now goes by the name Aside
        PostersKept, // File, a cut-off writer's note of its new posters, cannot be read:
                     // every poster stays
    };
    TKind Kind = TKind::KeptAside;
    QString File;
    QString Aside;
};
using TRecoveryNotes = QList<TRecoveryNote>;

// The window's words for the notes, one after another: "файл … сделан
// прерванным сохранением и отложен как …; …".
QString RecoveryNotesText(const TRecoveryNotes& notes);

// Brings the catalogue files back to one whole catalogue after a save that was
// cut off (a killed process, a lost machine, a failed call): with a complete
// commit record the new files stay and the old copies go; with only the record
// of a save under way the old files come back; without a record, leftover
// temporary files in "base" go. A file outside "base" is deleted or renamed
// only where a complete record names it with its size and hash, and no
// catalogue file is ever deleted: one that the cut-off save had made steps
// aside under a name of its own in "base". It returns a note for each file so
// kept aside (TRecoveryNote::TKind::KeptAside) and is otherwise silent. Where the files do not
// match what the records say (or a record cut off while it was written lies beside backups), it
// changes nothing and raises ESaveUndecided naming the files it kept; a failing call raises
// EInOutError. With `ownSave`, the failed save of this very process is undone: the files it made
// just now, which the record names with their sizes and hashes, go.
TRecoveryNotes RecoverInterruptedSave(const TSaveLayout& layout, bool ownSave = false);

// The names a load that may not write reads to see the catalogue that the
// recovery would make: for each catalogue file the one to read (its backup
// where the old file is still there), empty where the recovery would leave no
// file. It raises ESaveUndecided where the recovery could not decide either.
void PlanReading(const TSaveLayout& layout, std::string (&sources)[3]);
