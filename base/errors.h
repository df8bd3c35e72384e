#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// A failure that ends a generation run and reaches the user as a message.
// Failures of libraries and of the operating system carry the facility's own
// text; the text may be empty when the facility gave none.
class Failure : public std::exception {
public:
    explicit Failure(QString text);

    const QString& text() const noexcept { return text_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString text_;
    QByteArray utf8_;
};

// The system's own failure: `msg` is a complete message for the user.
class ZumorekaError : public Failure {
public:
    explicit ZumorekaError(QString msg) : Failure(std::move(msg)) {}

    const QString& msg() const noexcept { return text(); }
};

// A failure of the template document itself: it cannot serve this run
// (no paragraph, no size, no section, parts that cannot be read).
class TemplateFailure : public Failure {
public:
    using Failure::Failure;
};
