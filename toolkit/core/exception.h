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
class EInOutError : public Exception {
public:
    EInOutError(int errorCode, QString message);
    int ErrorCode() const { return errorCode_; }

private:
    int errorCode_;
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
    int SystemError() const { return systemError_; }

private:
    int systemError_;
};

// A file that could not be created: Cannot create file "<full path>". <reason>
class EFCreateError : public Exception {
public:
    EFCreateError(const QString& path, int systemError);
    int SystemError() const { return systemError_; }

private:
    int systemError_;
};

// The operating system's text for an error number (errno on every platform).
QString SystemErrorText(int systemError);
