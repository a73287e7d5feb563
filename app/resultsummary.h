#pragma once

#include <QString>
#include <QStringList>

class CMaterial;

// The summary of the selected result rows: the counting materials among
// them with their counts and percentages added up, as the label's rich
// text and as the plain text of the printed report.
class CResultSummary
{
public:
    // Materials in a group or inactive are left out.
    void Add(const CMaterial &m);

    int Count() const { return m_names.size(); }
    qint64 Counter() const { return m_counter; }
    double Percent() const { return m_percent; }
    QString Names() const { return m_names.join(QStringLiteral(", ")); }

    // With no material the hint to group with the Ctrl key.
    QString Html() const;
    QString Plain() const;

private:
    QString PercentText() const;

    QStringList m_names;
    qint64 m_counter = 0;
    double m_percent = 0.0;
};
