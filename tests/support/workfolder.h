// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A fresh temporary working folder for one test: the process's current folder
// while the object lives, restored afterwards. The catalogue's relative paths
// ("base/records.dat", "base/posters/...") then resolve inside it.
class WorkFolder {
public:
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    QString Path() const { return dir_.path(); }
    QString FilePath(const QString& relative) const { return dir_.filePath(relative); }

    // Creates the folder (and its parents) below the working folder.
    void MakeFolder(const QString& relative) const;
    // Writes bytes to a file below the working folder, creating its folders.
    void WriteFile(const QString& relative, const QByteArray& bytes) const;
    QByteArray ReadFile(const QString& relative) const;

private:
    QTemporaryDir dir_;
    QString previous_;
};
