#pragma once

#include <QPushButton>
#include <QStringList>

class QFont;
class QRect;

// A push button of the LED/relay dialog: its caption on the left, the names
// assigned to its output in blue beside it, cut with "..." where they no
// longer fit.
class CRelaisBtn : public QPushButton
{
    Q_OBJECT

public:
    explicit CRelaisBtn(QWidget *parent = nullptr);

    // The names to show; the caller repaints.
    QStringList names;

    // The names as drawn into area with font: joined by ", ", and cut
    // before the first name whose text would grow higher than the area.
    static QString FittedNames(const QStringList &names, const QFont &font, const QRect &area);
    // 11 points for more than two names, else 14.
    static int NamesPointSize(int count) { return count > 2 ? 11 : 14; }
    // The names area of a button of that size.
    static QRect NamesArea(int width, int height);

protected:
    void paintEvent(QPaintEvent *event) override;
};
