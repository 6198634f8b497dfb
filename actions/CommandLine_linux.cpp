#include "actions/CommandLine_linux.h"

QStringList splitWindowsCommandLine(const QString &parameters)
{
    // The rules of the Microsoft C runtime: blanks (space, tab) separate
    // arguments outside double quotes; a double quote begins or ends a quoted
    // part, which may sit inside an argument; "" within a quoted part is a
    // literal quote; 2n backslashes before a quote give n backslashes and the
    // quote keeps its meaning, 2n+1 give n backslashes and a literal quote;
    // other backslashes are literal. "" on its own is an empty argument.
    QStringList arguments;
    const qsizetype size = parameters.size();
    qsizetype i = 0;
    auto isBlank = [&](qsizetype at) { return parameters[at] == u' ' || parameters[at] == u'\t'; };
    while (true) {
        while (i < size && isBlank(i))
            ++i;
        if (i >= size)
            break;
        QString argument;
        bool quoted = false;
        while (i < size) {
            qsizetype backslashes = 0;
            while (i < size && parameters[i] == u'\\') {
                ++backslashes;
                ++i;
            }
            if (i < size && parameters[i] == u'"') {
                argument += QString(backslashes / 2, u'\\');
                if (backslashes % 2 == 1) {
                    argument += u'"';
                } else if (quoted && i + 1 < size && parameters[i + 1] == u'"') {
                    argument += u'"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
                continue;
            }
            argument += QString(backslashes, u'\\');
            if (i >= size || (!quoted && isBlank(i)))
                break;
            argument += parameters[i];
            ++i;
        }
        arguments << argument;
    }
    return arguments;
}
