#pragma once
// A local socket that takes connections and never answers: a running sound
// server's as far as a probe can tell, or a hung bus daemon's.

#include <QString>

class ListeningSocket {
public:
    explicit ListeningSocket(const QString &path);
    ~ListeningSocket();
    ListeningSocket(const ListeningSocket &) = delete;
    ListeningSocket &operator=(const ListeningSocket &) = delete;

    bool isListening() const { return m_listening; }

private:
    int m_fd = -1;
    bool m_listening = false;
};
