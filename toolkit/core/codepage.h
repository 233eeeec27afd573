// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The program's texts are stored and compared as windows-1251 bytes; these two
// functions are the only crossing between those bytes and Qt's strings.

// Encodes to windows-1251; a character the code page cannot hold becomes '?'.
QByteArray StringToAnsi(QStringView text);

// Decodes windows-1251 bytes; every byte value decodes to some character.
QString AnsiToString(QByteArrayView bytes);
