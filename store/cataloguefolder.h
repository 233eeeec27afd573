// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <string>

// The names of a catalogue's files, relative to the catalogue folder (the
// folder that holds "base"): films, description rows, description lines, each
// a headerless run of whole table entries from entry 1; the two save records;
// the lock file; the note of posters pending; the posters.
inline constexpr const char* BaseFolderName = "base";
inline constexpr const char* FilmsFileName = "base/records.dat";
inline constexpr const char* DescriptionRowsFileName = "base/recinds.dat";
inline constexpr const char* DescriptionLinesFileName = "base/memos.dat";
inline constexpr const char* SaveRecordFileName = "base/catalogue.saving";
inline constexpr const char* CommitRecordFileName = "base/catalogue.commit";
inline constexpr const char* LockFileName = "base/catalogue.lock";
inline constexpr const char* PendingPostersFileName = "base/posters.pending";
inline constexpr const char* PosterFolderName = "base/posters";
// The longest poster name, the size of a film's PosterName field; bytes beyond
// it are not part of the name.
inline constexpr qsizetype PosterNameLength = 10;

// The three data files in the order of their tables (films, rows, lines).
inline constexpr const char* CatalogueDataFileNames[3] = {FilmsFileName, DescriptionRowsFileName,
                                                          DescriptionLinesFileName};

// A catalogue folder and the paths of everything in it, made in one place. An
// empty folder is the working folder, whose paths stay relative ("base/...");
// any other is joined with one "/" (none added after a folder that ends in one).
// The store's own file calls take the encoded forms (EncodedFileName's).
class TCatalogueFolder {
public:
    TCatalogueFolder() = default;
    // Implicit: every caller that names a catalogue by its folder names this.
    TCatalogueFolder(const QString& folder) : folder_(folder) {}

    const QString& Folder() const { return folder_; }

    // A name inside the catalogue folder (one of the names above).
    QString PathOf(const char* relative) const;
    std::string FileOf(const char* relative) const;

    QString Base() const { return PathOf(BaseFolderName); }
    std::string BaseFile() const { return FileOf(BaseFolderName); }
    // The data file of table i (0 films, 1 rows, 2 lines).
    std::string DataFile(int i) const { return FileOf(CatalogueDataFileNames[i]); }
    std::string SaveRecordFile() const { return FileOf(SaveRecordFileName); }
    std::string CommitRecordFile() const { return FileOf(CommitRecordFileName); }
    QString LockFile() const { return PathOf(LockFileName); }
    std::string PendingPostersFile() const { return FileOf(PendingPostersFileName); }
    QString PosterFolder() const { return PathOf(PosterFolderName); }
    // "base/posters/" + the name's first 10 windows-1251 bytes + ".jpg". An
    // empty name means no poster; a name that is not a plain file name (a path
    // separator, a NUL byte, "." or "..") names none either, so no file outside
    // the poster folder is ever opened or written.
    std::optional<QString> PosterPath(QByteArrayView posterName) const;

    // "base" with every link resolved, which names one catalogue however its
    // folder is written; empty where there is no "base".
    QString Key() const;

private:
    QString folder_;
};
