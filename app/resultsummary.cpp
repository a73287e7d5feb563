#include "app/resultsummary.h"

#include "app/resultrows.h"
#include "identification/material.h"

#include <cmath>

void CResultSummary::Add(const CMaterial &m)
{
    if (!CResultRows::Counts(m))
        return;
    m_counter += m.runCount;
    if (std::isfinite(m.runPercent))
        m_percent += m.runPercent;
    m_names.append(m.name);
}

QString CResultSummary::PercentText() const
{
    // QString::arg's own form of a double: 'g', six significant digits.
    return QStringLiteral("%1").arg(m_percent);
}

QString CResultSummary::Html() const
{
    if (m_names.isEmpty())
        return QStringLiteral("<html><head/><body><p>Selection: none<br/>Press and hold "
                              "<span style=' color:#0000ff;'>STRG</span> to group more "
                              "polymers</p></body></html>");
    // Names come from the identification definition: escaped, so that a
    // "<" in one does not end up as markup.
    return QStringLiteral("<html><head/><body><p>Selection: %1:<br/>Counter: <span style=' "
                          "color:#0000ff;'>%2 </span>&nbsp;&nbsp;&nbsp;in%: <span style=' "
                          "color:#ff00ff;'>%3</span></p></body></html>")
        .arg(Names().toHtmlEscaped(), QString::number(m_counter), PercentText());
}

QString CResultSummary::Plain() const
{
    return QStringLiteral("Selection: %1\nCounter: %2 in %: %3")
        .arg(Names(), QString::number(m_counter), PercentText());
}
