/*
 * Turns the exception now being handled into a masked log message. noteSwallowed asks
 * swallowedErrorText for the text, which rethrows the current exception to learn its type and
 * passes its message through maskSecrets. This works only while an exception is being handled;
 * elsewhere the text is "no error".
 */
#include "SwallowedError.h"

#include <QRegularExpression>

#include <cstring>
#include <exception>

QString maskSecrets(QString text) {
    static const QRegularExpression setting(
        QStringLiteral(
            R"(\b(password|passwd|pwd|token|secret)(\s*[=:]\s*)('(?:[^'\\]|\\.)*'|"[^"]*"|[^\s;,&]+))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression address(QStringLiteral(R"((://[^/\s:@]*):[^/\s@]*@)"));
    // "pwd = abc;x" becomes "pwd = ***;x": name and separator stay, and a quoted value goes whole,
    // spaces included.
    text.replace(setting, QStringLiteral("\\1\\2***"));
    text.replace(address, QStringLiteral("\\1:***@"));
    return text;
}

QString swallowedErrorText() {
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return QStringLiteral("no error");
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        return maskSecrets(QString::fromUtf8(e.what()));
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void noteSwallowed(const QLoggingCategory& (*category)(), std::source_location where) {
    // Checked first, so a disabled category costs no rethrow or text building.
    if (!category().isInfoEnabled())
        return;
    const char* file = where.file_name();
    if (const char* slash = std::strrchr(file, '/'))
        file = slash + 1;
    qCInfo(category).noquote() << QStringLiteral("%1 (%2:%3): error handled: %4")
                                      .arg(QString::fromUtf8(where.function_name()),
                                           QString::fromUtf8(file))
                                      .arg(where.line())
                                      .arg(swallowedErrorText());
}
