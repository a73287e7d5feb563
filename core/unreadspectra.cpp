/*
 * Collects the paths of failed loads and builds one message from them, choosing the list by
 * whether anything was read.
 */
#include "core/unreadspectra.h"

#include <QCoreApplication>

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
    // Both values go in with one arg call, so a "%1" inside a path is not taken for a marker.
    QString text =
        QCoreApplication::translate("MainWindow", "%1 spectrum files could not be read:\n%2")
            .arg(QString::number(names.size()), names.mid(0, kMaxListed).join(QLatin1Char('\n')));
    // With 12 names the text counts 12, lists 10 and adds that there are 2 more.
    if (names.size() > kMaxListed)
        text += QCoreApplication::translate("MainWindow", "\n... and %1 more")
                    .arg(names.size() - kMaxListed);
    return text;
}
