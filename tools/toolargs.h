// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <initializer_list>

// The arguments of one subcommand: its positional arguments in order, and the
// options "--name VALUE", "--name=VALUE" and "--flag".

// A bad argument: the message for the user; the tool exits with code 2.
struct TArgumentError {
    QString Message;
};

struct TOptionSpec {
    const char* Name; // with its dashes: "--format"
    bool TakesValue;
};

struct TToolArguments {
    QStringList Positional;
    QHash<QString, QString> Values;
    QSet<QString> Flags;

    bool Has(const QString& name) const { return Values.contains(name) || Flags.contains(name); }
    QString Value(const QString& name) const { return Values.value(name); }
};

// Whether the arguments after a subcommand's name ask for its help: "--help"
// or "-h" before any "--", whatever else is there.
bool AsksForHelp(const QStringList& args);

// Parses the arguments after the subcommand's name, once AsksForHelp is
// false. `positional` names the positional arguments the subcommand needs, all
// of them ("FOLDER", "FILE"); a last one named like "FILM..." takes one or
// more. An argument after "--" is positional even when it starts with a dash.
// Raises TArgumentError for an unknown option, one given twice, a missing
// value, a missing, empty or extra positional argument.
TToolArguments ParseToolArguments(const QString& command, const QStringList& args,
                                  std::initializer_list<TOptionSpec> options,
                                  const QStringList& positional);
