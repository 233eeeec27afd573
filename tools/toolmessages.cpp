// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolmessages.h"

#include "toolfiles.h"

#include "store/cataloguefiles.h"
#include "store/ioerror.h"
#include "store/saverecovery.h"

#include <QDir>
#include <QStringList>

#include <cstdio>

#include <jpeglib.h>

#include <jerror.h>

namespace {

QString Shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// libjpeg's own text of a message, without its printf parameters.
QString LibjpegText(int messageCode) {
    // `jpeg_std_error` fills in the message table and its last index, so the text can be looked up
    // without a decompressor.
    jpeg_error_mgr manager{};
    jpeg_std_error(&manager);
    // Keeps the index inside the table. A code outside it is shown by its number alone.
    if (messageCode <= 0 || messageCode > manager.last_jpeg_message)
        return QStringLiteral("message %1").arg(messageCode);
    QString text = QString::fromLatin1(manager.jpeg_message_table[messageCode]);
    // The text is cut at its first printf parameter, and the trim lets the colon before it be
    // found: "Corrupt JPEG data: %u extraneous bytes..." becomes "Corrupt JPEG data".
    if (const qsizetype format = text.indexOf('%'); format >= 0)
        text = text.left(format).trimmed();
    if (text.endsWith(':'))
        text.chop(1);
    return text;
}

// The store's refusals when a table is full, which the window shows as they stand.
QString FullTableInWords(const QString& message) {
    struct TRefusal {
        const char16_t* Store;
        const char* Tool;
    };
    // The left texts are compared with the store's messages in full, so they must stay identical
    // to them, letter for letter. If one differs, the lookup finds nothing and the store's own
    // text is shown instead.
    static const TRefusal refusals[] = {
        {u"Каталог заполнен: нет места для нового фильма",
         "the catalogue is full: it holds at most 1024 films"},
        {u"Каталог заполнен: нет места для описания",
         "the catalogue is full: no description row is left"},
        {u"Каталог заполнен: нет места для строк описания",
         "the catalogue is full: too few description lines are left"},
    };
    for (const TRefusal& refusal : refusals) {
        if (message == QStringView(refusal.Store))
            return QLatin1String(refusal.Tool);
    }
    // An empty string tells the callers that this is none of these refusals. `ToolMessageOf` then
    // falls back to the error's own message.
    return {};
}

// Why the recovery stopped, and the files it left for the author to judge.
QString UndecidedInWords(const ESaveUndecided& error) {
    const QString file = Shown(error.File());
    // Each case words only the reason. The sentence around it, with the list of the kept files, is
    // the same for all and is put together at the end.
    QString why;
    switch (error.Why()) {
    case ESaveUndecided::TWhy::Damaged:
        why = QStringLiteral("%1 does not hold what the save wrote").arg(file);
        break;
    case ESaveUndecided::TWhy::Missing:
        why = QStringLiteral("%1 is missing").arg(file);
        break;
    case ESaveUndecided::TWhy::CutOffBeside:
        why = QStringLiteral("the record of the save is cut off and the copy %1 lies beside it")
                  .arg(file);
        break;
    case ESaveUndecided::TWhy::Unproven:
        why = QStringLiteral("%1 lies beyond a link or outside base, and the record of the save "
                             "does not prove that this program made it on this machine")
                  .arg(file);
        break;
    }
    QStringList kept;
    for (const QString& path : error.Kept())
        kept << Shown(path);
    // Both texts go in with one `arg` call, which replaces the markers in a single pass. A path
    // that itself holds something like "%2" is then not taken for a marker, as it could be with
    // two calls in a row.
    return QStringLiteral("a save that was cut off can be neither finished nor undone: %1; "
                          "nothing was loaded and every file was left as it was: %2")
        .arg(why, kept.join(QStringLiteral(", ")));
}

// What the failed call did, to which file: "cannot rename A to B: permission denied".
QString FileCallInWords(const EFileCallError& error) {
    // Every branch ends with the cause, even the return after the switch, so it is worded once up
    // front.
    const QString cause = CauseInWords(error.SystemError());
    switch (error.Call()) {
    case TFileCall::Read:
        return QStringLiteral("cannot read %1: %2").arg(Shown(error.Path()), cause);
    case TFileCall::Write:
        return QStringLiteral("cannot write %1: %2").arg(Shown(error.Path()), cause);
    case TFileCall::Remove:
        return QStringLiteral("cannot remove %1: %2").arg(Shown(error.Path()), cause);
    // A rename is the one call here that concerns two files, so it names the old path and the new
    // one.
    case TFileCall::Rename:
        return QStringLiteral("cannot rename %1 to %2: %3")
            .arg(Shown(error.Path()), Shown(error.NewPath()), cause);
    }
    // Reached only for a call that the switch does not list; the message then has a cause but no
    // file.
    return cause;
}

// The store's refusals of its own kinds, which the window shows in its words.
QString RefusalInWords(const Exception& error) {
    // Returns an empty string when no refusal matches, so each wording here must be non-empty to
    // be shown.
    if (const auto* undecided = dynamic_cast<const ESaveUndecided*>(&error))
        return UndecidedInWords(*undecided);
    if (const auto* notWhole = dynamic_cast<const ECatalogueNotWhole*>(&error)) {
        // The same exception type stands for two situations. A path in `Overfull` means that file
        // has too many entries for its table; without one, the message can only say that the
        // reading was incomplete.
        if (!notWhole->Overfull().isEmpty())
            return QStringLiteral("%1 holds more entries than the catalogue can: nothing was "
                                  "saved, so that the entries not read are not lost")
                .arg(Shown(notWhole->Overfull()));
        return QStringLiteral("the catalogue was not read in full: nothing was saved, so that "
                              "the records not read are not lost");
    }
    if (const auto* foreign = dynamic_cast<const EForeignFile*>(&error))
        return QStringLiteral("%1 was not written by this program and the save would take its "
                              "name: nothing was saved and the catalogue is unchanged; move "
                              "that file away and save again")
            .arg(Shown(foreign->Path()));
    if (const auto* link = dynamic_cast<const ELinkOutOfCatalogue*>(&error))
        return QStringLiteral("%1 is a symbolic link to %2, outside the catalogue folder: nothing "
                              "was saved and the catalogue is unchanged; give --follow-links to "
                              "write through it")
            .arg(Shown(link->Link()), Shown(link->Target()));
    // The full tables are recognized by their message text and not by an exception type, so they
    // are tried after the types.
    return FullTableInWords(error.Message());
}

} // namespace

// The answers are clauses whose "it" is the picture, made to follow a file name as in "a.jpg: it
// is empty". `ToolMessageOf` puts that name in front when it has one.
QString JPEGProblemInWords(int messageCode) {
    switch (messageCode) {
    case JERR_NO_SOI:
        return QStringLiteral("it is not a JPEG picture");
    case JERR_INPUT_EMPTY:
        return QStringLiteral("it is empty");
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW:
        return QStringLiteral("the picture is too large");
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE:
        return QStringLiteral("the picture needs more memory than a picture may take");
    // Codes without a wording of their own keep libjpeg's text, so the cause is not lost.
    default:
        return QStringLiteral("it does not decode as a JPEG picture (libjpeg: %1)")
            .arg(LibjpegText(messageCode));
    }
}

// The first type that matches decides the wording. A `dynamic_cast` also matches derived types, so
// a new derived type with its own wording has to be tested before its base.
QString ToolMessageOf(const Exception& error, const QString& picture) {
    if (const auto* jpeg = dynamic_cast<const EJPEG*>(&error)) {
        const QString problem = JPEGProblemInWords(jpeg->MessageCode());
        // The file name comes from the caller, so a call without `picture` gives the problem
        // alone.
        return picture.isEmpty() ? problem : QStringLiteral("%1: %2").arg(Shown(picture), problem);
    }
    if (const auto* open = dynamic_cast<const EFOpenError*>(&error))
        return QStringLiteral("cannot read %1: %2")
            .arg(Shown(open->Path()), CauseInWords(open->SystemError()));
    if (const auto* create = dynamic_cast<const EFCreateError*>(&error))
        return QStringLiteral("cannot write %1: %2")
            .arg(Shown(create->Path()), CauseInWords(create->SystemError()));
    if (const auto* call = dynamic_cast<const EFileCallError*>(&error))
        return FileCallInWords(*call);
    // A system error of 0 gives no cause to put into words, so such an error goes on to the
    // refusals and at last to its own message.
    if (const auto* io = dynamic_cast<const EInOutError*>(&error); io && io->SystemError() != 0) {
        const QString verb = io->Writing() ? QStringLiteral("write") : QStringLiteral("read");
        // Without a path there is nothing to put after "cannot read" or "cannot write", so the
        // cause stands alone.
        if (io->Path().isEmpty())
            return CauseInWords(io->SystemError());
        return QStringLiteral("cannot %1 %2: %3")
            .arg(verb, Shown(io->Path()), CauseInWords(io->SystemError()));
    }
    if (const QString refusal = RefusalInWords(error); !refusal.isEmpty())
        return refusal;
    // The last resort is the error's own text. Plain exceptions thrown by the tool, such as the
    // one for a film number out of range in `GivePoster`, come out here as written.
    return error.Message();
}

QString RecoveryNoteInWords(const TRecoveryNote& note) {
    switch (note.Kind) {
    case TRecoveryNote::TKind::KeptAside:
        return QStringLiteral("%1 was made by a save that was cut off; it was kept aside as %2")
            .arg(Shown(note.File), Shown(note.Aside));
    case TRecoveryNote::TKind::PostersKept:
        return QStringLiteral("%1, the note of the posters of a save that was cut off, cannot be "
                              "read; every poster was left as it was")
            .arg(Shown(note.File));
    // Both kinds carry a list of paths, so they share the loop and differ only in the sentence
    // around it.
    case TRecoveryNote::TKind::SaveLeft:
    case TRecoveryNote::TKind::PostersLeft: {
        QStringList left;
        for (const QString& path : note.Left)
            left << Shown(path);
        if (note.Kind == TRecoveryNote::TKind::PostersLeft)
            return QStringLiteral("%1, the note of the posters of a save that was cut off, names "
                                  "posters in %2, a folder that is a link; every poster was left "
                                  "as it was")
                .arg(Shown(note.File), left.join(QStringLiteral(", ")));
        return QStringLiteral("%1, the record of a save that was cut off, names files beyond a "
                              "link or outside base; opening the catalogue left every file as "
                              "it was: %2; a save finishes or undoes it where it proves them its "
                              "own")
            .arg(Shown(note.File), left.join(QStringLiteral(", ")));
    }
    }
    // Reached only for a kind without a case above; the bare path still tells which file the note
    // is about.
    return Shown(note.File);
}
