#pragma once
// The program's own errors. Each carries the German message that the default
// exception report shows to the user.

#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) { }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A text that is not an integer ("'%s' ist kein gültiger Integerwert").
class EConvertError : public Exception {
    using Exception::Exception;
};

// The options file could not be written ("In %s kann nicht geschrieben werden").
class EIniFileException : public Exception {
    using Exception::Exception;
};

// A sound file exists but cannot be opened for playback.
class EMCIDeviceError : public Exception {
    using Exception::Exception;
};
