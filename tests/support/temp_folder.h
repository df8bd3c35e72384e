#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QtGlobal>

#include <array>

// Points this process's temporary folder (QDir::tempPath) at `folder` for as long as it lives, then
// puts back what was there. The variables are TMPDIR on POSIX, TMP and TEMP on Windows.
class TempFolderOverride {
public:
    explicit TempFolderOverride(const QString& folder)
    {
        for (Saved& s : saved_) {
            s.had = qEnvironmentVariableIsSet(s.name);
            s.value = qgetenv(s.name);
            qputenv(s.name, QDir::toNativeSeparators(folder).toLocal8Bit());
        }
    }
    ~TempFolderOverride()
    {
        for (const Saved& s : saved_) {
            if (s.had)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    TempFolderOverride(const TempFolderOverride&) = delete;
    TempFolderOverride& operator=(const TempFolderOverride&) = delete;

    // The names of the variables, for a child process's environment.
    static QStringList variables()
    {
#ifdef _WIN32
        return {QStringLiteral("TMP"), QStringLiteral("TEMP")};
#else
        return {QStringLiteral("TMPDIR")};
#endif
    }

private:
    struct Saved {
        const char* name;
        bool had = false;
        QByteArray value;
    };
#ifdef _WIN32
    std::array<Saved, 2> saved_{{{"TMP", false, {}}, {"TEMP", false, {}}}};
#else
    std::array<Saved, 1> saved_{{{"TMPDIR", false, {}}}};
#endif
};
