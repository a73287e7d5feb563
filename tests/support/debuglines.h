#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the debug lines written during its lifetime instead of printing
// them; one at a time.
class CDebugLines
{
public:
    CDebugLines()
    {
        s_lines = &lines;
        m_previous = qInstallMessageHandler(&CDebugLines::Handle);
    }
    ~CDebugLines()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    CDebugLines(const CDebugLines &) = delete;
    CDebugLines &operator=(const CDebugLines &) = delete;

    // The lines that contain the text.
    int Count(const QString &text) const { return lines.filter(text).size(); }

    QStringList lines;

private:
    static void Handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (s_lines && type == QtDebugMsg)
            s_lines->append(text);
    }
    static inline QStringList *s_lines = nullptr;
    QtMessageHandler m_previous = nullptr;
};
