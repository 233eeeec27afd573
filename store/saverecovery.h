// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/saverecord.h"
#include "toolkit/core/exception.h"

#include <QList>
#include <QString>
#include <QStringList>

// Who meets a catalogue: an opening (the window's start-up and Ctrl+O, the
// tool's readers), which acts on no file a record or note names through a link
// or outside "base", or a writer the user started on purpose (the tool's
// writing commands, the window's save), which may, where the record proves the
// files its own.
enum class TCatalogueUse { Opening, Writing };

// A save cut off that the recovery can neither finish nor undo: why, the file
// that shows it and the files left as they were go along for messages in
// other words; the window shows the message alone.
class ESaveUndecided : public Exception {
public:
    enum class TWhy {
        Damaged,      // File does not hold what the save's record says
        Missing,      // there is no File
        CutOffBeside, // the record was cut off while written, and the copy File lies beside it
        Unproven,     // File lies beyond a link or outside "base", and the record does not
                      // prove it one this program made on this machine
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
        SaveLeft,    // File, the record of a save cut off, names files beyond a link or
                     // outside "base": an opening left Left as they were, for the next save
        PostersLeft, // File, a cut-off writer's note of its new posters, names posters in
                     // a folder that is a link: every poster stays, Left names the folder
    };
    TKind Kind = TKind::KeptAside;
    QString File;
    QString Aside;
    QStringList Left;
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
//
// A file reached through a link out of "base" is the catalogue's by the user's
// choice but no name of the program's own: size and hash, which anyone can
// write into a record, do not prove it the save's. An opening never acts on a
// complete record that names such a file: it changes nothing and returns a
// note (SaveLeft) naming the files left; PlanReading then says what to read.
// A writer acts on it only where the record carries the file's identity on
// this machine (see TFileIdentity) and the file has it; otherwise it raises
// ESaveUndecided (Unproven). An opening checks the same (see PlanReading).
TRecoveryNotes RecoverInterruptedSave(const TSaveLayout& layout, TCatalogueUse use,
                                      bool ownSave = false);

// The names a load reads to see the catalogue that a writer's recovery would
// make: for each catalogue file the one to read (its backup where the old file
// is still there), empty where the recovery would leave no file. It raises
// ESaveUndecided where that recovery could not decide either (beyond a link,
// where the record does not prove the files the save's). It changes nothing:
// the tool's readers, and an opening that left a save for a writer, read so.
void PlanReading(const TSaveLayout& layout, std::string (&sources)[3]);
