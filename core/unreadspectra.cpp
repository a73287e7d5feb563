#include "core/unreadspectra.h"

#include "core/spectrum.h"

#include <QCoreApplication>
#include <QFile>
#include <cctype>

bool SpectrumFileHoldsValues(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A spectrum has a line per pixel; one whose first lines hold no value
    // is something else.
    for (int line = 0; line < 2 * kMaxPixelCount && !file.atEnd(); ++line) {
        const QByteArray text = file.readLine(256).trimmed();
        if (!text.isEmpty() && (std::isdigit(static_cast<unsigned char>(text.at(0)))
                                || (text.at(0) == '+' && text.size() > 1
                                    && std::isdigit(static_cast<unsigned char>(text.at(1))))))
            return true;
    }
    return false;
}

void CUnreadSpectra::Failed(const QString &path, bool exists)
{
    m_tried.append(path);
    if (exists)
        m_existing.append(path);
}

QString CUnreadSpectra::Text() const
{
    const QStringList &names = m_read == 0 ? m_tried : m_existing;
    if (names.isEmpty())
        return QString();
    if (names.size() == 1)
        return QCoreApplication::translate("MainWindow", "The spectrum file could not be read:\n%1")
            .arg(names.first());
    QString text =
        QCoreApplication::translate("MainWindow", "%1 spectrum files could not be read:\n%2")
            .arg(QString::number(names.size()), names.mid(0, kMaxListed).join(QLatin1Char('\n')));
    if (names.size() > kMaxListed)
        text += QCoreApplication::translate("MainWindow", "\n... and %1 more")
                    .arg(names.size() - kMaxListed);
    return text;
}
