// SPDX-License-Identifier: GPL-3.0-or-later
#include "workfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

// Swaps the process's current folder for a temporary one and back, and reads and writes files by
// paths relative to it. The old folder is recorded before the switch.
WorkFolder::WorkFolder() : previous_(QDir::currentPath()) {
    if (!dir_.isValid() || !QDir::setCurrent(dir_.path()))
        throw std::runtime_error("cannot make a temporary working folder");
}

WorkFolder::~WorkFolder() {
    // Members are destroyed after this body, so the process has left the folder before dir_
    // removes it.
    QDir::setCurrent(previous_);
}

void WorkFolder::MakeFolder(const QString& relative) const {
    QDir(dir_.path()).mkpath(relative);
}

void WorkFolder::WriteFile(const QString& relative, const QByteArray& bytes) const {
    const QString path = FilePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a test file");
}

QByteArray WorkFolder::ReadFile(const QString& relative) const {
    QFile file(FilePath(relative));
    // A file that cannot be opened reads the same as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
