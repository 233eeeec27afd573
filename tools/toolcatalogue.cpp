// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolcatalogue.h"

#include "store/cataloguefiles.h"
#include "toolkit/core/exception.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString Shown(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

void RequireBase(const QString& folder) {
    if (!QFileInfo(BaseFolderOf(folder)).isDir())
        throw Exception(QStringLiteral("\"%1\" holds no catalogue: there is no folder \"%2\"")
                            .arg(Shown(folder), Shown(BaseFolderOf(folder))));
}

void Load(const QString& folder, TCatalogueAccess access) {
    try {
        LoadCatalogue(folder, access);
    } catch (const Exception& error) {
        throw Exception(QStringLiteral("cannot read the catalogue in \"%1\": %2")
                            .arg(Shown(folder), error.Message()));
    }
}

} // namespace

QString BaseFolderOf(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("base"));
}

void LoadForReading(const QString& folder) {
    RequireBase(folder);
    Load(folder, TCatalogueAccess::ReadOnly);
}

void LoadForWriting(const QString& folder, bool mayBeEmpty) {
    if (!mayBeEmpty || QFileInfo::exists(BaseFolderOf(folder)))
        RequireBase(folder);
    Load(folder, TCatalogueAccess::ReadWrite);
}

void SaveCatalogueTo(const QString& folder) {
    try {
        SaveCatalogue(folder);
    } catch (const Exception& error) {
        throw Exception(QStringLiteral("cannot save the catalogue in \"%1\": %2")
                            .arg(Shown(folder), error.Message()));
    }
}

void TMadeFolders::Make(const QString& path) {
    QStringList missing;
    for (QString at = QFileInfo(path).absoluteFilePath(); !QFileInfo::exists(at);
         at = QFileInfo(at).path())
        missing.prepend(at);
    for (const QString& folder : missing) {
        if (!QDir().mkdir(folder))
            throw Exception(QStringLiteral("cannot make the folder \"%1\"").arg(Shown(folder)));
        made_.append(folder);
    }
}

void TMadeFolders::Undo() {
    while (!made_.isEmpty())
        QDir().rmdir(made_.takeLast());
}
