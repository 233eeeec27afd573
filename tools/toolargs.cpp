// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolargs.h"

#include <algorithm>

namespace {

const TOptionSpec* FindOption(std::initializer_list<TOptionSpec> options, const QString& name) {
    for (const TOptionSpec& option : options) {
        if (name == QLatin1String(option.Name))
            return &option;
    }
    return nullptr;
}

// Takes the option at args[i] (moving i past a separate value).
void TakeOption(TToolArguments& parsed, const QStringList& args, qsizetype& i,
                std::initializer_list<TOptionSpec> options) {
    // The list is const, so this reference still names the option itself after i moves on to its
    // value.
    const QString& arg = args[i];
    // Only the first "=" splits the argument, so "--name=a=b" gives the name "--name" and the
    // value "a=b".
    const qsizetype equals = arg.indexOf('=');
    const QString name = equals < 0 ? arg : arg.left(equals);
    const TOptionSpec* option = FindOption(options, name);
    if (!option)
        throw TArgumentError{QStringLiteral("unknown option \"%1\"").arg(arg)};
    // Has looks at values and flags alike, so "--name X --name=Y" is refused although the two
    // forms differ.
    if (parsed.Has(name))
        throw TArgumentError{QStringLiteral("%1 is given twice").arg(name)};
    if (!option->TakesValue) {
        if (equals >= 0)
            throw TArgumentError{QStringLiteral("%1 takes no value").arg(name)};
        parsed.Flags.insert(name);
        return;
    }
    // "--name=" stores an empty value, which still counts as given for the check above.
    if (equals >= 0) {
        parsed.Values.insert(name, arg.mid(equals + 1));
        return;
    }
    // The next argument is taken as it stands, even "--" or one that starts with a dash. Moving i
    // here keeps the caller's loop from reading the value again as an argument.
    if (i + 1 >= args.size())
        throw TArgumentError{QStringLiteral("%1 needs a value").arg(name)};
    parsed.Values.insert(name, args[++i]);
}

// A last positional named "NAME..." takes every further argument.
bool TakesMore(const QStringList& positional) {
    return !positional.isEmpty() && positional.last().endsWith(QStringLiteral("..."));
}

// The name of positional argument i, without the dots of a last one that takes more.
QString NameOf(const QStringList& positional, qsizetype i) {
    // Clamping lets a repeating last name stand for every later argument: with {"FILM..."}, i = 4
    // still gives "FILM". The list must not be empty, which both callers have made sure of by
    // then.
    QString name = positional[std::min(i, positional.size() - 1)];
    if (name.endsWith(QStringLiteral("...")))
        name.chop(3);
    return name;
}

} // namespace

bool AsksForHelp(const QStringList& args) {
    // Values are not told apart from options here, so "--format --help" asks for help too.
    const qsizetype end = args.indexOf(QStringLiteral("--"));
    for (qsizetype i = 0; i < (end < 0 ? args.size() : end); ++i) {
        if (args[i] == QStringLiteral("--help") || args[i] == QStringLiteral("-h"))
            return true;
    }
    return false;
}

TToolArguments ParseToolArguments(const QString& command, const QStringList& args,
                                  std::initializer_list<TOptionSpec> options,
                                  const QStringList& positional) {
    TToolArguments parsed;
    bool onlyPositional = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // The first "--" is dropped and a second one is positional. A lone "-" is positional as
        // well, since an option needs more than one character.
        if (!onlyPositional && arg == QStringLiteral("--")) {
            onlyPositional = true;
        } else if (!onlyPositional && arg.startsWith('-') && arg.size() > 1) {
            TakeOption(parsed, args, i, options);
        } else if (parsed.Positional.size() >= positional.size() && !TakesMore(positional)) {
            // This test comes before the one for an empty argument, so NameOf is not reached with
            // an empty list of names.
            throw TArgumentError{QStringLiteral("unexpected argument \"%1\"").arg(arg)};
        } else if (arg.isEmpty()) {
            throw TArgumentError{QStringLiteral("the %1 name is empty")
                                     .arg(NameOf(positional, parsed.Positional.size()).toLower())};
        } else {
            parsed.Positional.append(arg);
        }
    }
    // A repeating name counts once here, so "FILM..." is satisfied by one argument.
    if (parsed.Positional.size() < positional.size()) {
        const QString missing = NameOf(positional, parsed.Positional.size());
        const bool vowel = QStringLiteral("AEIOU").contains(missing.front());
        throw TArgumentError{
            QStringLiteral("%1 needs %2 %3")
                .arg(command, vowel ? QStringLiteral("an") : QStringLiteral("a"), missing)};
    }
    return parsed;
}
