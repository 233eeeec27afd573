// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The error kinds the program raises. Each carries the text that the
// application's error handler shows; nothing else is thrown by our code.
class Exception : public std::exception {
public:
    explicit Exception(QString message);
    const QString& Message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// An input/output failure of the catalogue files, with the run-time error number.
// Where it is known, it also carries the file, the operating system's error
// (errno) and whether the file was being written (or opened for writing), for
// messages that name them; the window shows the message alone.
class EInOutError : public Exception {
public:
    EInOutError(int errorCode, QString message, QString path = QString(), int systemError = 0,
                bool writing = false);
    int ErrorCode() const { return errorCode_; }
    const QString& Path() const { return path_; }
    int SystemError() const { return systemError_; }
    bool Writing() const { return writing_; }

private:
    int errorCode_;
    QString path_;
    int systemError_;
    bool writing_;
};

// A JPEG stream that libjpeg refused: "JPEG error #<libjpeg message number>".
class EJPEG : public Exception {
public:
    explicit EJPEG(int messageCode);
    int MessageCode() const { return messageCode_; }

private:
    int messageCode_;
};

// A file that could not be opened: Cannot open file "<full path>". <reason>
class EFOpenError : public Exception {
public:
    EFOpenError(const QString& path, int systemError);
    const QString& Path() const { return path_; }
    int SystemError() const { return systemError_; }

private:
    QString path_;
    int systemError_;
};

// A file that could not be created: Cannot create file "<full path>". <reason>
class EFCreateError : public Exception {
public:
    EFCreateError(const QString& path, int systemError);
    const QString& Path() const { return path_; }
    int SystemError() const { return systemError_; }

private:
    QString path_;
    int systemError_;
};

// The operating system's text for an error number (errno on every platform).
QString SystemErrorText(int systemError);
