// SPDX-License-Identifier: GPL-3.0-or-later
// The tool's messages for what goes wrong around the catalogue: English words
// for the cause, and the file it happened to.
#include "toolfixture.h"
#include "toolrun.h"

#include "tools/toolio.h"
#include "tools/toolmessages.h"

#include "store/cataloguefiles.h"
#include "store/saverecord.h"
#include "store/saverecovery.h"
#include "store/tables.h"
#include "tests/store/failingsave.h"
#include "tests/support/workfolder.h"
#include "toolkit/core/exception.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// Brings a catalogue into a broken state, or makes chosen file calls fail, and compares the
// resulting message with the expected text in full. One group checks the standard error of whole
// tool runs; two others compare the tool's English with the window's Russian for the same event,
// be it a refusal of the store or a note of the recovery. CutOffSave builds the state that the
// recovery has to undo. The order of these names matters: CutOffSave uses the index of a name as
// the index of its entry in the save record.
const char* const CatalogueNames[3] = {"records.dat", "recinds.dat", "memos.dat"};

// The save record is written by a function that takes a byte path, so the name is put into the
// encoding of the file system first.
std::string Encoded(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Describes one file for the save record by the size and hash of its old and its new content. A
// null `old` means that there was no file before; HadOld is then false and the old size 0.
TFileContents Contents(const QByteArray& old, const QByteArray& made) {
    TFileContents file;
    file.HadOld = !old.isNull();
    file.OldSize = static_cast<std::uint64_t>(old.size());
    file.OldHash = ContentHash(old.constData(), static_cast<std::size_t>(old.size()));
    file.NewSize = static_cast<std::uint64_t>(made.size());
    file.NewHash = ContentHash(made.constData(), static_cast<std::size_t>(made.size()));
    return file;
}

// The catalogue in `cat` as a save cut off midway leaves it: each file in
// `replaced` has its new content and its old one as NAME.bak, each in `made`
// is new (the old catalogue had none), and the record of the save under way
// says so; the recovery undoes it.
void CutOffSave(const QString& cat, const QStringList& replaced, const QStringList& made) {
    const QDir base(cat + "/base");
    TSaveRecord record;
    for (int i = 0; i < 3; ++i) {
        const QString name = QString::fromLatin1(CatalogueNames[i]);
        QFile file(base.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A file listed in `made` gets a null array here, which Contents records as a file the old
        // catalogue did not have.
        const QByteArray old = made.contains(name) ? QByteArray() : file.readAll();
        file.close();
        // A file in neither list keeps its content, so the record gives it the same size and hash
        // for old and new, and there is nothing to undo for it.
        const QByteArray now = replaced.contains(name) || made.contains(name)
                                   ? QByteArray("the new ") + CatalogueNames[i]
                                   : old;
        // The old file has to leave its name before the new one is written: as NAME.bak if it was
        // replaced, or altogether if it counts as newly made. An unchanged file is removed too and
        // written again with the same bytes.
        if (replaced.contains(name))
            ASSERT_TRUE(file.rename(base.filePath(name + ".bak")));
        else
            file.remove();
        // A second QFile is needed because a successful rename makes `file` stand for the .bak
        // name. This one goes out of scope at the end of the pass, which closes it and puts its
        // bytes on disk.
        QFile written(base.filePath(name));
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        written.write(now);
        record.Files[i] = Contents(old, now);
    }
    // The record describes all three files, so it can be written only after the loop. The result 0
    // means that it was written.
    ASSERT_EQ(WriteSaveRecord(Encoded(base.filePath("catalogue.saving")), record), 0);
}

// One failing run of the tool. Make prepares the catalogue on disk beforehand, while Fail sets up
// file calls that go wrong during the run; most cases use one and leave the other empty. WORK is
// replaced by the work folder in Args and Said, just as CAT is by the catalogue folder.
struct TFailure {
    const char* Case;
    std::function<void(const WorkFolder&)> Make; // changes the catalogue in work/cat
    QStringList Args;                            // "CAT" is the catalogue folder
    const char* Said; // the message after "zarvesta-catalogue: ", "CAT" as above
    std::function<void(TFailingSave&)> Fail = {}; // the file calls that fail in the run
};

// Without this overload GoogleTest would print the struct, with its function objects, as raw bytes
// when a case fails.
void PrintTo(const TFailure& failure, std::ostream* out) {
    *out << failure.Case;
}

class ToolSays : public ::testing::TestWithParam<TFailure> {};

TEST_P(ToolSays, TheFileAndTheCauseInWords) {
    WorkFolder work;
    const QString cat = work.FilePath("cat");
    WriteGoodCatalogue(cat);
    work.WriteFile("films.json", R"([{"Title": "Новый"}])");
    work.WriteFile("shadow", "root:*:19000:0:99999:7:::\n");
    GetParam().Make(work);
    QStringList args = GetParam().Args;
    for (QString& arg : args)
        arg.replace("CAT", cat).replace("WORK", work.Path());
    TToolRun run;
    {
        TFailingSave failing;
        if (GetParam().Fail)
            GetParam().Fail(failing);
        run = RunTool(args);
    }
    EXPECT_EQ(run.Code, ToolFailed);
    // The tool names files with the system's separators.
    const QString said =
        "zarvesta-catalogue: " +
        QDir::toNativeSeparators(
            QString::fromUtf8(GetParam().Said).replace("CAT", cat).replace("WORK", work.Path())) +
        "\n";
    EXPECT_EQ(run.Err.toStdString(), said.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ToolSays,
    ::testing::Values(
#ifndef _WIN32
        TFailure{"DescriptionLinesAreAFifo",
                 [](const WorkFolder& w) {
                     QFile::remove(w.FilePath("cat/base/memos.dat"));
                     ASSERT_EQ(::mkfifo(QFile::encodeName(w.FilePath("cat/base/memos.dat")), 0600),
                               0);
                 },
                 {"info", "CAT"},
                 "CAT/base/memos.dat is a FIFO, not a plain file"},
        // QFile::link makes a shortcut on Windows, no link.
        TFailure{"FilmsAreADanglingLink",
                 [](const WorkFolder& w) {
                     QFile::remove(w.FilePath("cat/base/records.dat"));
                     ASSERT_TRUE(
                         QFile::link(w.FilePath("gone.dat"), w.FilePath("cat/base/records.dat")));
                 },
                 {"import", "CAT", "WORK/films.json", "--follow-links"},
                 "CAT/base/records.dat is a dangling link (its target WORK/gone.dat does not "
                 "exist), not a plain file"},
#endif
        TFailure{"DescriptionRowsAreAFolder",
                 [](const WorkFolder& w) {
                     QFile::remove(w.FilePath("cat/base/recinds.dat"));
                     w.MakeFolder("cat/base/recinds.dat");
                 },
                 {"check", "CAT"},
                 "CAT/base/recinds.dat is a folder, not a plain file"},
        TFailure{"SaveThatLostARace",
                 [](const WorkFolder&) {},
                 {"import", "CAT", "WORK/films.json"},
                 "cannot save the catalogue in \"CAT\": cannot write CAT/base: there is no such "
                 "file or folder (another program changed the catalogue meanwhile)",
                 [](TFailingSave& f) { f.Fail(TSaveStep::Rename, 1, ENOENT); }},
        TFailure{"DiskFullInTheSave",
                 [](const WorkFolder&) {},
                 {"import", "CAT", "WORK/films.json"},
                 "cannot save the catalogue in \"CAT\": cannot write CAT/base/recinds.dat: the "
                 "disk is full",
                 [](TFailingSave& f) { f.Fail(TSaveStep::Write, 2, ENOSPC); }},
        TFailure{"CutOffSaveThatCannotBeUndone",
                 [](const WorkFolder& w) {
                     w.WriteFile("cat/base/catalogue.saving", "cut");
                     w.WriteFile("cat/base/records.dat.bak", "copy");
                 },
                 {"info", "CAT"},
                 "cannot read the catalogue in \"CAT\": a save that was cut off can be neither "
                 "finished nor undone: the record of the save is cut off and the copy "
                 "CAT/base/records.dat.bak lies beside it; nothing was loaded and every file was "
                 "left as it was: CAT/base/records.dat, CAT/base/records.dat.bak, "
                 "CAT/base/recinds.dat, CAT/base/memos.dat, CAT/base/catalogue.saving"},
        TFailure{"RecoveryCannotPutTheOldCopyBack",
                 [](const WorkFolder& w) { CutOffSave(w.FilePath("cat"), {"records.dat"}, {}); },
                 {"import", "CAT", "WORK/films.json"},
                 "cannot rename CAT/base/records.dat.bak to CAT/base/records.dat: permission "
                 "denied",
                 [](TFailingSave& f) { f.FailEvery(TFileCall::Rename, EACCES); }},
        TFailure{"RecoveryCannotRemoveTheNewFile",
                 [](const WorkFolder& w) { CutOffSave(w.FilePath("cat"), {"recinds.dat"}, {}); },
                 {"compact", "CAT"},
                 "cannot remove CAT/base/recinds.dat: the medium is read-only",
                 [](TFailingSave& f) { f.FailEvery(TFileCall::Unlink, EROFS); }},
        TFailure{"RecordOfTheSaveIsAFolder",
                 [](const WorkFolder& w) { w.MakeFolder("cat/base/catalogue.commit"); },
                 {"info", "CAT"},
                 "cannot read CAT/base/catalogue.commit: it is a folder"},
        TFailure{"SaveThatMeetsAForeignFile",
                 [](const WorkFolder& w) { w.WriteFile("cat/base/memos.dat.bak", "mine"); },
                 {"import", "CAT", "WORK/films.json"},
                 "cannot save the catalogue in \"CAT\": CAT/base/memos.dat.bak was not written "
                 "by this program and the save would take its name: nothing was saved and the "
                 "catalogue is unchanged; move that file away and save again"},
        TFailure{"PictureThatIsNoJPEG",
                 [](const WorkFolder&) {},
                 {"poster", "CAT", "1", "WORK/shadow"},
                 "WORK/shadow: it is not a JPEG picture"},
        TFailure{"PictureThatIsMissing",
                 [](const WorkFolder&) {},
                 {"poster", "CAT", "1", "WORK/none.jpg"},
                 "cannot read WORK/none.jpg: there is no such file or folder"}),
    [](const auto& testCase) { return std::string(testCase.param.Case); });

} // namespace

// Every description line is in use: the store refuses the film, and the tool
// says why in English.
TEST(ToolSaysFull, WhenNoDescriptionLineIsLeft) {
    WorkFolder work;
    ClearTables();
    QStringList lines;
    // Exactly as many texts as one description holds, so each film added below uses up a full set
    // of lines.
    for (int j = 1; j <= LinesPerDescription; ++j)
        lines.append(QStringLiteral("Строка %1").arg(j));
    // Line numbers run up to MaxDescriptionLines. A film that starts at line k ends at k +
    // LinesPerDescription - 1, so it fits while k + LinesPerDescription <= MaxDescriptionLines +
    // 1. AddFilm tests no limit of the table itself, so this condition has to keep it inside.
    while (NextDescriptionLine + LinesPerDescription <= MaxDescriptionLines + 1)
        AddFilm(QStringLiteral("Фильм"), QString(), HashOf(NextFilm), lines);
    SaveTables(work.FilePath("cat"));
    work.WriteFile("films.json", R"([{"Title": "Ещё", "Description": ["одна строка"]}])");
    const TToolRun run = RunTool({"import", work.FilePath("cat"), work.FilePath("films.json")});
    EXPECT_EQ(run.Code, ToolFailed);
    EXPECT_EQ(run.Err.toStdString(),
              "zarvesta-catalogue: the catalogue is full: too few description lines are left\n");
}

namespace {

// A refusal of the store that the window shows in its own words; the tool says it in English.
struct TRefusal {
    const char* Case;
    std::function<void(const WorkFolder&)> Make; // changes the catalogue in work/cat
    // Expected to throw an Exception. It gets the catalogue folder, after Make has changed what
    // lies there.
    std::function<void(const QString&)> Act;     // what meets the refusal, in the folder
    const char* Tool;                            // "CAT" is the catalogue folder
    const char* Window;
};

void PrintTo(const TRefusal& refusal, std::ostream* out) {
    *out << refusal.Case;
}

// The load has to come first: WriteGoodCatalogue leaves the tables empty, and the case is about
// saving a catalogue that was read in full.
void LoadThenSave(const QString& cat) {
    LoadCatalogue(cat);
    SaveCatalogue(cat);
}

class StoreRefusal : public ::testing::TestWithParam<TRefusal> {};

TEST_P(StoreRefusal, IsEnglishForTheToolAndStaysAsItWasForTheWindow) {
    WorkFolder work;
    const QString cat = work.FilePath("cat");
    WriteGoodCatalogue(cat);
    GetParam().Make(work);
    QString tool;
    QString window;
    try {
        GetParam().Act(cat);
    } catch (const Exception& error) {
        tool = ToolMessageOf(error);
        window = error.Message();
    }
    CatalogueLoadFailed = false;
    EXPECT_EQ(tool.toStdString(),
              QDir::toNativeSeparators(QString::fromUtf8(GetParam().Tool).replace("CAT", cat))
                  .toStdString());
    EXPECT_EQ(window.toStdString(),
              QDir::toNativeSeparators(QString::fromUtf8(GetParam().Window).replace("CAT", cat))
                  .toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, StoreRefusal,
    ::testing::Values(
        // A save's old copy without its file and without a record.
        TRefusal{"RecoveryFindsAFileMissing",
                 [](const WorkFolder& w) {
                     // The rename leaves a .bak copy while records.dat itself is gone and no
                     // record tells of a save. The message therefore lists three files as left in
                     // place, the copy among them.
                     QFile::rename(w.FilePath("cat/base/records.dat"),
                                   w.FilePath("cat/base/records.dat.bak"));
                 },
                 [](const QString& cat) { LoadCatalogue(cat); },
                 "a save that was cut off can be neither finished nor undone: "
                 "CAT/base/records.dat is missing; nothing was loaded and every file was left "
                 "as it was: CAT/base/records.dat.bak, CAT/base/recinds.dat, CAT/base/memos.dat",
                 "Прерванное сохранение каталога не удалось ни завершить, ни отменить: нет "
                 "файла CAT/base/records.dat. Каталог не загружен; все файлы оставлены как "
                 "были: CAT/base/records.dat.bak, CAT/base/recinds.dat, CAT/base/memos.dat"},
        // A record cut off while it was written, beside a copy of a file.
        TRefusal{"ReadOnlyLoadFindsACutOffRecord",
                 [](const WorkFolder& w) {
                     // The same state as a record cut off under a load that may write. Opened
                     // read-only, the catalogue must be refused in the same way, with all five
                     // files named.
                     w.WriteFile("cat/base/catalogue.saving", "cut");
                     w.WriteFile("cat/base/memos.dat.bak", "copy");
                 },
                 [](const QString& cat) { LoadCatalogue(cat, TCatalogueAccess::ReadOnly); },
                 "a save that was cut off can be neither finished nor undone: the record of "
                 "the save is cut off and the copy CAT/base/memos.dat.bak lies beside it; "
                 "nothing was loaded and every file was left as it was: CAT/base/records.dat, "
                 "CAT/base/recinds.dat, CAT/base/memos.dat, CAT/base/memos.dat.bak, "
                 "CAT/base/catalogue.saving",
                 "Прерванное сохранение каталога не удалось ни завершить, ни отменить: запись "
                 "сохранения оборвана, а рядом лежит копия CAT/base/memos.dat.bak. Каталог не "
                 "загружен; все файлы оставлены как были: CAT/base/records.dat, "
                 "CAT/base/recinds.dat, CAT/base/memos.dat, CAT/base/memos.dat.bak, "
                 "CAT/base/catalogue.saving"},
        // A load that stopped part-way leaves the flag the save looks at.
        TRefusal{"SaveAfterALoadThatStopped", [](const WorkFolder&) {},
                 [](const QString& cat) {
                     // The load itself succeeds, and the flag is set after it. That way the save
                     // is refused because of the flag alone, not because of anything on disk.
                     LoadCatalogue(cat);
                     CatalogueLoadFailed = true;
                     SaveCatalogue(cat);
                 },
                 "the catalogue was not read in full: nothing was saved, so that the records "
                 "not read are not lost",
                 "Каталог загружен не полностью: сохранение отменено, чтобы не потерять "
                 "непрочитанные записи"},
        // Someone's spare copy that differs from its file, at the save's backup name.
        TRefusal{"SaveMeetsAForeignFile",
                 [](const WorkFolder& w) { w.WriteFile("cat/base/recinds.dat.bak", "mine"); },
                 LoadThenSave,
                 "CAT/base/recinds.dat.bak was not written by this program and the save would "
                 "take its name: nothing was saved and the catalogue is unchanged; move that "
                 "file away and save again",
                 "Файл CAT/base/recinds.dat.bak записан не этой программой, а сохранение "
                 "заняло бы его имя: сохранение отменено, каталог не изменён. Уберите этот "
                 "файл и сохраните снова"}),
    [](const auto& testCase) { return std::string(testCase.param.Case); });

} // namespace

namespace {

// What the recovery of a cut-off save kept aside: the tool tells it in
// English, the window in its own words.
struct TKeptAside {
    // Also serves as the name of the test, so it must be unique and hold letters, digits or
    // underscores alone.
    const char* Case;
    QStringList Replaced; // see CutOffSave
    QStringList Made;
    // Each is created with foreign content before the recovery runs, so that it has to choose
    // another name to keep a file aside.
    QStringList Taken;  // names in base already in use
    // One line for each file kept aside, with the program's name in front. In Window the same
    // notes are joined by semicolons, without the program's name.
    const char* Tool;   // the tool's standard error; "CAT" is the catalogue folder
    const char* Window; // what the window shows
};

void PrintTo(const TKeptAside& kept, std::ostream* out) {
    *out << kept.Case;
}

class RecoveryNote : public ::testing::TestWithParam<TKeptAside> {};

TEST_P(RecoveryNote, IsEnglishForTheToolAndStaysAsItWasForTheWindow) {
    WorkFolder work;
    work.WriteFile("films.json", R"([{"Title": "Новый"}])");
    for (const QString folder : {"tool", "window"}) {
        WriteGoodCatalogue(work.FilePath(folder));
        for (const QString& name : GetParam().Taken)
            work.WriteFile(folder + "/base/" + name, "mine");
        CutOffSave(work.FilePath(folder), GetParam().Replaced, GetParam().Made);
    }
    const QString tool = work.FilePath("tool");
    const QString window = work.FilePath("window");
    const TToolRun run = RunTool({"import", tool, work.FilePath("films.json")});
    EXPECT_EQ(run.Code, ToolDone);
    EXPECT_EQ(run.Err.toStdString(),
              QDir::toNativeSeparators(QString::fromUtf8(GetParam().Tool).replace("CAT", tool))
                  .toStdString());
    LoadCatalogue(window);
    EXPECT_EQ(RecoveryNotesText(CatalogueRecoveryNotes()).toStdString(),
              QDir::toNativeSeparators(QString::fromUtf8(GetParam().Window).replace("CAT", window))
                  .toStdString());
}

// A file put back from its .bak copy needs no note, so in the second case records.dat does not
// appear in either text. Files in Made had no old content to return to; they are kept under
// another name and told of, in the order records.dat, recinds.dat, memos.dat.
INSTANTIATE_TEST_SUITE_P(
    KeptAside, RecoveryNote,
    ::testing::Values(
        TKeptAside{"AFileTheOldCatalogueHadNot",
                   {},
                   {"memos.dat"},
                   {},
                   "zarvesta-catalogue: note: CAT/base/memos.dat was made by a save that was cut "
                   "off; it was kept aside as CAT/base/memos.dat.undone\n",
                   "файл CAT/base/memos.dat сделан прерванным сохранением и отложен как "
                   "CAT/base/memos.dat.undone"},
        TKeptAside{"TwoFilesBesideOneReplaced",
                   {"records.dat"},
                   {"recinds.dat", "memos.dat"},
                   {},
                   "zarvesta-catalogue: note: CAT/base/recinds.dat was made by a save that was "
                   "cut off; it was kept aside as CAT/base/recinds.dat.undone\n"
                   "zarvesta-catalogue: note: CAT/base/memos.dat was made by a save that was cut "
                   "off; it was kept aside as CAT/base/memos.dat.undone\n",
                   "файл CAT/base/recinds.dat сделан прерванным сохранением и отложен как "
                   "CAT/base/recinds.dat.undone; файл CAT/base/memos.dat сделан прерванным "
                   "сохранением и отложен как CAT/base/memos.dat.undone"},
        TKeptAside{"TheFirstAsideNameIsTaken",
                   {},
                   {"records.dat"},
                   {"records.dat.undone"},
                   "zarvesta-catalogue: note: CAT/base/records.dat was made by a save that was "
                   "cut off; it was kept aside as CAT/base/records.dat.undone2\n",
                   "файл CAT/base/records.dat сделан прерванным сохранением и отложен как "
                   "CAT/base/records.dat.undone2"}),
    [](const auto& testCase) { return std::string(testCase.param.Case); });

} // namespace
