#pragma once

#include <QString>

#include <exception>

// A run-time error as the program traps it: a number, a description and the
// place it came from. Layers throw it with the numbers the program tests.
class AppError : public std::exception {
public:
    AppError(long number, QString description, QString source = QString())
        : m_number(number), m_description(std::move(description)), m_source(std::move(source)),
          m_what(m_description.toUtf8()) {}

    long Number() const { return m_number; }
    const QString& Description() const { return m_description; }
    const QString& Source() const { return m_source; }
    const char* what() const noexcept override { return m_what.constData(); }

    // Raised by the use of something whose own failure was raised before (a
    // connection that did not open): that first error says what went wrong,
    // this one adds nothing a user could act on.
    bool FollowsFailure() const { return m_followsFailure; }
    AppError& MarkFollowsFailure() {
        m_followsFailure = true;
        return *this;
    }

private:
    long m_number;
    QString m_description;
    QString m_source;
    QByteArray m_what;
    bool m_followsFailure = false;
};
