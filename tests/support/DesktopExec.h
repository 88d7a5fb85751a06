#pragma once

#include <QString>
#include <QStringList>

// An Exec value of a desktop entry split as a file manager does: the string
// escapes first, then the quoting rules; a %f, %F, %u or %U argument stands
// for the one chosen path. A malformed value gives no arguments.
inline QStringList SplitDesktopExec(const QString& value, const QString& path) {
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        const QChar next = value[++i];
        text += next == u's'   ? QChar(u' ')
                : next == u'n' ? QChar(u'\n')
                : next == u't' ? QChar(u'\t')
                : next == u'r' ? QChar(u'\r')
                               : next;
    }
    // Quotes first, then the field codes of each argument.
    QStringList raw;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == u' ') {
            ++i;
            continue;
        }
        QString arg;
        while (i < text.size() && text[i] != u' ') {
            if (text[i] != u'"') {
                arg += text[i++];
                continue;
            }
            for (++i; i < text.size() && text[i] != u'"'; ++i) {
                if (text[i] == u'\\' && i + 1 < text.size() &&
                    QStringLiteral("\"`$\\").contains(text[i + 1]))
                    ++i;
                arg += text[i];
            }
            if (i == text.size())
                return {};
            ++i;
        }
        raw << arg;
    }
    QStringList args;
    for (const QString& arg : raw) {
        QString out;
        for (qsizetype k = 0; k < arg.size(); ++k) {
            if (arg[k] != u'%') {
                out += arg[k];
                continue;
            }
            if (++k == arg.size())
                return {};
            if (arg[k] == u'%')
                out += u'%';
            else if (QStringLiteral("fFuU").contains(arg[k]))
                out += path;
            else
                return {};
        }
        args << out;
    }
    return args;
}
