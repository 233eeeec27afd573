// SPDX-License-Identifier: GPL-3.0-or-later
#include "cataloguefolder.h"

#include "store/cataloguefolder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
// The same name serves to find the tool's file, to search the PATH and to recognise the start of
// the tool's own messages, so it must match what the tool calls itself.
const QString kToolName = QStringLiteral("zarvesta-catalogue");
// The tool's file beside the program.
#ifdef _WIN32
const QString kToolFile = kToolName + QStringLiteral(".exe");
#else
const QString kToolFile = kToolName;
#endif
// The demo's posters take a few seconds on a slow machine; more is a hang.
constexpr int kToolTimeout = 120000;

// Why a folder that is there cannot be listed and entered; empty when it can.
QString UnreadableFolder(const QFileInfo& folder, const QString& name) {
    // The caller has already checked that the path exists, so failing here means that something
    // other than a folder is there.
    if (!folder.isDir())
        return QStringLiteral("\"%1\" — не папка").arg(name);
    // On a folder, the read permission allows listing it and the execute permission allows
    // entering it; opening a catalogue needs both.
    if (!folder.isReadable() || !folder.isExecutable())
        return QStringLiteral("папка \"%1\" не читается").arg(name);
    return {};
}
} // namespace

QString UnreadableCatalogue(const QString& folder) {
    const QFileInfo info(folder);
    // Checked first, since a missing path would also fail isDir() and be reported as not being a
    // folder.
    if (!info.exists())
        return QStringLiteral("папки \"%1\" нет").arg(QDir::toNativeSeparators(folder));
    if (QString problem = UnreadableFolder(info, QDir::toNativeSeparators(folder));
        !problem.isEmpty())
        return problem;
    const TCatalogueFolder catalogue(folder);
    const QFileInfo base(catalogue.Base());
    if (!base.exists())
        return {};
    if (QString problem = UnreadableFolder(base, QLatin1String(BaseFolderName)); !problem.isEmpty())
        return problem;
    for (const char* name : CatalogueDataFileNames) {
        const QFileInfo file(catalogue.PathOf(name));
        // A missing file passes. A folder bearing a catalogue file's name does not, and gets the
        // same message as a file without read permission.
        if (file.exists() && (!file.isFile() || !file.isReadable()))
            return QStringLiteral("файл \"%1\" не читается")
                .arg(QDir::toNativeSeparators(QString::fromLatin1(name)));
    }
    return {};
}

// Only existence is asked: an empty or unreadable file counts too, so a true answer does not mean
// that UnreadableCatalogue finds no problem.
bool HoldsCatalogue(const QString& folder) {
    const TCatalogueFolder catalogue(folder);
    for (const char* name : CatalogueDataFileNames)
        if (QFileInfo::exists(catalogue.PathOf(name)))
            return true;
    return false;
}

QString CatalogueToolPath(const QString& programFolder) {
    const QDir dir(programFolder);
    for (const QString& path :
         {dir.filePath(kToolFile), dir.filePath(QStringLiteral("tools/") + kToolFile)}) {
        const QFileInfo tool(path);
        // isFile() is needed because a folder of that name may also count as executable. The
        // absolute path keeps the result valid if the working folder changes later.
        if (tool.isFile() && tool.isExecutable())
            return tool.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(kToolName);
}

// Blocks the calling thread until the tool ends or the timeout of 120000 ms runs out.
QString WriteDemoCatalogue(const QString& toolPath, const QString& folder) {
    if (toolPath.isEmpty())
        return QStringLiteral("не найдена программа %1").arg(kToolName);
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    // The arguments go as a list without a shell, so a folder name with spaces arrives whole and
    // needs no quoting.
    tool.start(toolPath, {QStringLiteral("demo"), folder});
    // False also when the tool could not be started; both cases give the same message.
    if (!tool.waitForFinished(kToolTimeout)) {
        tool.kill();
        // Waits for the killed process to end before the QProcess object is destroyed.
        tool.waitForFinished();
        return QStringLiteral("программа %1 не закончила работу").arg(kToolName);
    }
    // The exit code means something only after a normal exit, so the exit status is tested first.
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
#ifdef _WIN32
        // The tool writes UTF-8 everywhere; Windows' local code page is another.
        const QString said = QString::fromUtf8(tool.readAll()).trimmed();
#else
        const QString said = QString::fromLocal8Bit(tool.readAll()).trimmed();
#endif
        // The tool names itself at the start of its own messages already.
        const QString prefix = kToolName + QStringLiteral(": ");
        // Output "zarvesta-catalogue: no space" is returned as it is, and "no space" gets the
        // prefix. A tool that fails silently still yields the bare prefix, so a failure never
        // returns the empty string that means success.
        return said.startsWith(prefix) ? said : prefix + said;
    }
    return {};
}
