#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <optional>

// LibreOffice and poppler-utils as the office tests run them.
namespace test_support {

// Converts `inputs` into `format` ("pdf", "docx") in `folder` with LibreOffice, on a profile of its
// own so that another running instance cannot hold it up. The conversion's output, or nothing when
// it did not finish within `timeout_ms`.
inline std::optional<QString> libreoffice_convert(const QString& soffice, const QString& format, const QString& folder,
                                                  const QStringList& inputs, int timeout_ms = 600000)
{
    QTemporaryDir profile;
    QProcess convert;
    convert.setProcessChannelMode(QProcess::MergedChannels);
    convert.start(soffice,
                  QStringList{QStringLiteral("--headless"),
                              QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                              QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), folder} +
                      inputs);
    if (!convert.waitForFinished(timeout_ms))
        return std::nullopt;
    return QString::fromUtf8(convert.readAll());
}

// The page count pdfinfo gives for `pdf`; -1 when it gives none.
inline int pdf_pages(const QString& pdfinfo, const QString& pdf)
{
    QProcess info;
    info.start(pdfinfo, {pdf});
    if (!info.waitForFinished(60000))
        return -1;
    const QString output = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(output);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace test_support
