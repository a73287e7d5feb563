// Every visible check box and radio button of every registered window and
// dialog takes the operator's clicks and keys: the widget under the centre
// of its indicator and of its caption is the box itself, a click there
// toggles it (a second one back; a radio button becomes the choice), and
// Space does the same when it has the focus. A box that another widget lies
// over, or whose caption its own too narrow geometry cuts, fails here. Each
// window is checked as it opens, on each page of its tab widgets, and at the
// smallest size its layout lets the operator give it.
#include "tests/screens/screens.h"
#include "tests/support/link/loopbackendpoints.h"
#include "tests/support/widgets/scriptedui.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QUdpSocket>
#include <QWindow>
#include <QtTest>
#include <functional>
#include <vector>

namespace {

QString Describe(const QWidget *w)
{
    if (!w)
        return QStringLiteral("nothing");
    QString text = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(w->objectName());
    return text;
}

QString Describe(const QAbstractButton *box)
{
    return QStringLiteral("%1 (\"%2\")")
        .arg(Describe(static_cast<const QWidget *>(box)), box->text());
}

bool IsRadio(const QAbstractButton *box)
{
    return qobject_cast<const QRadioButton *>(box) != nullptr;
}

// Where the operator clicks a box: the centre of its indicator and, with a
// caption, the centre of the caption as the style draws it (in full, also
// where the box is too narrow to show it all); in the box's coordinates.
struct Target
{
    const char *what;
    QPoint pos;
};

std::vector<Target> Targets(QAbstractButton *box)
{
    QStyleOptionButton opt;
    opt.initFrom(box);
    opt.text = box->text();
    opt.icon = box->icon();
    opt.iconSize = box->iconSize();
    QStyle *style = box->style();
    const bool radio = IsRadio(box);
    std::vector<Target> targets;
    const QRect indicator = style->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &opt, box);
    targets.push_back({"indicator", indicator.center()});
    if (!box->text().isEmpty()) {
        const QRect contents = style->subElementRect(
            radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, box);
        const QRect text = style->itemTextRect(box->fontMetrics(), contents,
                                               Qt::AlignLeft | Qt::AlignVCenter, true, box->text());
        targets.push_back({"caption", text.center()});
    }
    return targets;
}

// The state a click or key changes: the check state of a check box (three
// states for a tristate one), checked or not for a radio button.
int State(const QAbstractButton *box)
{
    if (auto *check = qobject_cast<const QCheckBox *>(box))
        return int(check->checkState());
    return box->isChecked() ? int(Qt::Checked) : int(Qt::Unchecked);
}

// The buttons of the exclusive choice a radio button belongs to (its button
// group, or the auto-exclusive buttons beside it); empty when it is alone.
QList<QAbstractButton *> Choice(QAbstractButton *radio)
{
    QList<QAbstractButton *> members;
    if (radio->group()) {
        if (radio->group()->exclusive())
            members = radio->group()->buttons();
    } else if (radio->autoExclusive() && radio->parentWidget()) {
        for (auto *b : radio->parentWidget()->findChildren<QAbstractButton *>(
                 QString(), Qt::FindDirectChildrenOnly)) {
            if (b->autoExclusive() && !b->group())
                members.append(b);
        }
    }
    return members.size() > 1 ? members : QList<QAbstractButton *>();
}

// Acts on the box as the operator would (act: a click or a key) and says
// what went wrong, if anything. A check box changes and comes back with a
// second act (a tristate one with a third); a radio button of an exclusive
// choice becomes the choice: a checked one first hands the choice to another
// button, and the choice the window had is put back afterwards.
QString Exercise(QAbstractButton *box, const std::function<void()> &act)
{
    const QList<QAbstractButton *> choice = IsRadio(box) ? Choice(box) : QList<QAbstractButton *>();
    if (!choice.isEmpty()) {
        const bool wasChosen = box->isChecked();
        QAbstractButton *other = nullptr;
        for (auto *b : choice) {
            if (b != box && (wasChosen ? b->isEnabled() : b->isChecked())) {
                other = b;
                break;
            }
        }
        if (wasChosen) {
            if (!other)
                return QString(); // the one enabled button of its choice stays chosen
            other->setChecked(true);
        }
        act();
        if (!box->isChecked())
            return QStringLiteral("does not become the choice");
        if (wasChosen)
            return QString();
        if (other) {
            other->setChecked(true);
        } else if (auto *group = box->group()) {
            group->setExclusive(false);
            box->setChecked(false);
            group->setExclusive(true);
        } else {
            box->setAutoExclusive(false);
            box->setChecked(false);
            box->setAutoExclusive(true);
        }
        return QString();
    }
    const int before = State(box);
    act();
    if (State(box) == before)
        return QStringLiteral("does not toggle it");
    act();
    if (State(box) != before)
        act();
    if (State(box) != before)
        return QStringLiteral("does not bring it back");
    return QString();
}

class BoxSweep : public QObject
{
    Q_OBJECT

private slots:
    void boxesTakeClicksAndKeys_data();
    void boxesTakeClicksAndKeys();

private:
    int SweepPages(QWidget *window, QStringList *faults);
    int SweepShown(QWidget *window, const QString &where, QStringList *faults);
};

void BoxSweep::boxesTakeClicksAndKeys_data()
{
    QTest::addColumn<QString>("screen");
    for (const auto &entry : RegisteredScreens()) {
        const QString name = QString::fromStdString(entry.first);
        QTest::newRow(qPrintable(name)) << name;
    }
}

void BoxSweep::boxesTakeClicksAndKeys()
{
    QFETCH(QString, screen);
    std::unique_ptr<QWidget> window = RegisteredScreens().at(screen.toStdString())();
    QVERIFY(window);
    window->show();
    SettleShown();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // Whatever a toggled box asks is answered "cancel" at once.
    ScriptedUi ui;

    QStringList faults;
    int swept = SweepPages(window.get(), &faults);
    // A window its layout lets the operator shrink: also at its smallest.
    const QSize smallest = window->minimumSize();
    if (window->layout() && !smallest.isEmpty() && smallest != window->size()
        && window->maximumSize() != window->minimumSize()) {
        window->resize(smallest);
        SettleShown();
        swept += SweepPages(window.get(), &faults);
    }
    qInfo("%d check boxes and radio buttons", swept);
    window->hide();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

int BoxSweep::SweepPages(QWidget *window, QStringList *faults)
{
    int swept = SweepShown(window, QString(), faults);
    // The pages of each tab widget the operator can switch to.
    for (auto *tabs : window->findChildren<QTabWidget *>()) {
        if (!tabs->isVisible())
            continue;
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == shown || !tabs->isTabEnabled(i))
                continue;
            tabs->setCurrentIndex(i);
            SettleShown();
            swept += SweepShown(
                window,
                QStringLiteral(" on tab \"%1\" of %2").arg(tabs->tabText(i), Describe(tabs)),
                faults);
        }
        tabs->setCurrentIndex(shown);
        SettleShown();
    }
    return swept;
}

int BoxSweep::SweepShown(QWidget *window, const QString &where, QStringList *faults)
{
    int swept = 0;
    const QString size = QStringLiteral(" at %1 x %2").arg(window->width()).arg(window->height());
    for (QAbstractButton *box : window->findChildren<QAbstractButton *>()) {
        if (!qobject_cast<QCheckBox *>(box) && !qobject_cast<QRadioButton *>(box))
            continue;
        if (!box->isVisible() || box->window() != window)
            continue;
        ++swept;
        const QString name = Describe(box) + where + size;
        for (const Target &t : Targets(box)) {
            const QPoint pos = box->mapTo(window, t.pos);
            QWidget *hit = window->childAt(pos);
            if (hit != box) {
                *faults << QStringLiteral("%1: its %2 lies under %3")
                               .arg(name, QLatin1String(t.what), Describe(hit));
                continue;
            }
            if (!box->isEnabled())
                continue;
            // Through the window, as the platform delivers it: the widget
            // that lies on top there gets the click. Twice, fast.
            const QString fault = Exercise(box, [window, pos] {
                QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, pos);
                QCoreApplication::processEvents();
            });
            if (!fault.isEmpty())
                *faults << QStringLiteral("%1: a click on its %2 %3")
                               .arg(name, QLatin1String(t.what), fault);
        }
        if (!box->isEnabled())
            continue;
        if (!(box->focusPolicy() & Qt::TabFocus)) {
            *faults << name + QStringLiteral(": takes no focus from the keyboard");
            continue;
        }
        box->setFocus(Qt::TabFocusReason);
        if (window->focusWidget() != box) {
            *faults << name + QStringLiteral(": does not take the focus");
            continue;
        }
        const QString fault = Exercise(box, [window] {
            QTest::keyClick(window->windowHandle(), Qt::Key_Space);
            QCoreApplication::processEvents();
        });
        if (!fault.isEmpty())
            *faults << name + QStringLiteral(": Space ") + fault;
    }
    return swept;
}

} // namespace

int RunBoxSweep(int argc, char **argv)
{
    // Qt Test's own arguments follow "--boxes".
    std::vector<char *> args{argv[0]};
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    // The main window among them sets up its device link: on loopback and
    // a port of its own, so that it never meets the device of a link test
    // running beside it.
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    const ScopedLoopbackEndpoints endpoints(probe.localPort());
    probe.close();
    BoxSweep sweep;
    return QTest::qExec(&sweep, int(args.size()), args.data());
}

#include "boxsweep.moc"
