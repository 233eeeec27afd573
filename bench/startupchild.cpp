// SPDX-License-Identifier: GPL-3.0-or-later
#include "startupchild.h"

#include "bench/benchsupport.h"
#include "mainwindow/form1.h"
#include "store/tables.h"
#include "tests/support/processcost.h"
#include "toolkit/controls/messagebox.h"

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QProcess>

#include <cstdio>
#include <memory>

int StartUpChild(const QElapsedTimer& sinceMain, const QString& catalogue) {
    // Nobody answers a box here (the sparse file's entries beyond the table
    // are told in one): it is printed instead of waited on.
    SetMessagePresenter([](const QString&, const QString& text) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    auto form = std::make_unique<TForm1>(ProgramCatalogue(), catalogue);
    form->showMaximized();
    QApplication::processEvents();
    std::printf("%.3f %ld\n", Milliseconds(sinceMain), StatusKiB("VmHWM:"));
    return 0;
}

TChildRun RunChild(const QStringList& args) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), args);
    child.waitForFinished(-1);
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 2)
        return {};
    return {fields[0].toDouble(), fields[1].toDouble() / 1024};
}
