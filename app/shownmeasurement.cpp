#include "app/shownmeasurement.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString Clean(const QString &path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

CShownMeasurement::CShownMeasurement(const QString &workingPath)
    : m_working(Clean(workingPath))
    , m_source(m_working)
{
}

QString CShownMeasurement::SideFile(const QString &measurement)
{
    return measurement + QStringLiteral(".meta");
}

void CShownMeasurement::Started(bool opened)
{
    m_source = opened ? m_working : QString();
    m_savedPath.clear();
    m_name.clear();
    m_incomplete.clear();
    m_records = 0;
    m_savedRecords = 0;
    m_recording = opened;
    ++m_generation;
}

bool CShownMeasurement::RecordArrived()
{
    if (!m_recording)
        return false;
    const bool wasSaved = !Unsaved();
    ++m_records;
    return wasSaved && Unsaved();
}

void CShownMeasurement::Ended()
{
    m_recording = false;
}

void CShownMeasurement::Saved(const QString &target, int records)
{
    m_savedPath = Clean(target);
    m_savedRecords = records < 0 ? m_records : qMin(records, m_records);
    // While the run goes on its records keep arriving in the working
    // recording: a later save or the automatic one copies them from there,
    // as it does those the copy was too early for.
    if (!m_recording && m_savedRecords == m_records)
        m_source = m_savedPath;
}

void CShownMeasurement::Loaded(const QString &path)
{
    m_source = Clean(path);
    m_savedPath = m_source;
    m_incomplete.clear();
    m_records = 0;
    m_savedRecords = 0;
    m_recording = false;
    ++m_generation;
}

QStringList CShownMeasurement::PinFiles() const
{
    QStringList files;
    if (!m_source.isEmpty())
        files << SideFile(m_source);
    if (!m_savedPath.isEmpty() && m_savedPath != m_source)
        files << SideFile(m_savedPath);
    return files;
}

bool CShownMeasurement::Unsaved() const
{
    return m_savedPath.isEmpty() || m_records > m_savedRecords;
}

bool CShownMeasurement::AskBeforeReplacing(int resultRows, bool showWarning) const
{
    // A run of nothing identified is a measurement too: its records count.
    return (resultRows > 0 || m_records > 0) && showWarning && Unsaved();
}
