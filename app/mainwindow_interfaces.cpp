// The small interfaces the main window hands to other parts.
#include "app/mainwindow.h"

#include "app/soundsink.h"

QList<int> MainWindow::ModifierList()
{
    // The modifiers are the current template's second list; the template
    // record arrives with the templates, until then there are none.
    return {};
}

double MainWindow::ModifierFactor(int, int)
{
    return 1.0;
}

void MainWindow::Beep(int)
{
    // The desktop has no key clicks; the device's buzzer is not ours.
}

QColor MainWindow::MaterialColor(int materialId)
{
    // Colours stored with the current template come first; "conf.xml"
    // answers otherwise.
    const QString key = QStringLiteral("MaterialColor_") + QString::number(materialId);
    QString name = m_template.Value(key, QString()).toString();
    if (name.isEmpty())
        name = m_conf.GetConfValue(key, QString()).toString();
    return name.isEmpty() ? QColor(255, 255, 255, 255) : QColor(name);
}

bool MainWindow::Request(int type)
{
    return SendRequest(type, 0);
}

void MainWindow::xRangeChanged(const QCPRange &)
{
}

void MainWindow::yRangeChanged(const QCPRange &)
{
}

void MainWindow::on_actionFreezeSpectrumSpecMode_triggered(bool)
{
}
