#pragma once

#include <QString>
#include <exception>

// A problem the user has to be told about: the command that hit it stops and
// the command boundary shows the message in a box titled with the program's title.
class VarnoqError : public std::exception
{
public:
    explicit VarnoqError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A file that cannot be opened, read or written; the message names the path
// and the system's reason.
class FileError : public VarnoqError
{
public:
    using VarnoqError::VarnoqError;

    static FileError cannotOpen(const QString& path, const QString& reason);
    static FileError cannotRead(const QString& path, const QString& reason);
    static FileError cannotWrite(const QString& path, const QString& reason);
    // A save that failed; oldKept when an earlier copy of the file stays as it was.
    static FileError notSaved(const QString& path, const QString& reason, bool oldKept);

    // The system's error code in the program's language, for a read and for
    // a write: Qt's errorString() would be English.
    static QString readReason(int error);
    static QString writeReason(int error);
};

// The user answered "Отмена": the calling command ends without a message.
class AbortError : public std::exception
{
public:
    const char* what() const noexcept override { return "aborted"; }
};
