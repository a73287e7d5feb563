/*
 * Builds the widgets and layouts of the date and time dialog and keeps pointers to them for the
 * dialog class. A row of two parts fills the window: on the left the date frame, the time frame
 * and three combo box rows, on the right the ESC and OK buttons. Small local functions create the
 * repeated widget kinds, so that size and font are set in one place for each kind. The form
 * connects no signals, and its preset date and time are only start values that the dialog
 * replaces.
 */
#pragma once

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QVariant>

namespace Ui {

// The form of the date and time dialog, built in code.
class CSetDateTimeDlg
{
public:
    // These pointers are null until setupUi has run. They own nothing: the widgets belong to the
    // dialog through Qt's parent chain, so deleting the form object leaves them alive.
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    QVBoxLayout *verticalLayout_5 = nullptr;
    QFrame *frame = nullptr;
    QFrame *frame_2 = nullptr;
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *label_4 = nullptr;
    QLabel *label_5 = nullptr;
    QSpinBox *date_Day = nullptr;
    QSpinBox *date_Month = nullptr;
    QSpinBox *dateYear = nullptr;
    QSpinBox *time_Hour = nullptr;
    QSpinBox *time_Minute = nullptr;
    QComboBox *cboWarmup = nullptr;
    QComboBox *cboPowerOffTime = nullptr;
    QComboBox *cboLaser = nullptr;
    QPushButton *btnESC = nullptr;
    QPushButton *btnOk = nullptr;

    // To be called once for each dialog, before anything uses the pointers. A second call would
    // create a second set of widgets, and Qt would refuse another top-level layout.
    void setupUi(QDialog *dlg)
    {
        dlg->setObjectName(QStringLiteral("CSetDateTimeDlg"));
        dlg->resize(845, 496);
        dlg->setWindowTitle(QStringLiteral("Vesk"));
        QFont big;
        big.setPointSize(20);

        // Passing the dialog makes this its top-level layout. The inner layouts are created
        // without a parent and get their owner when they are added.
        verticalLayout = new QVBoxLayout(dlg);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        horizontalLayout_4 = new QHBoxLayout();
        horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
        horizontalLayout_4->setSpacing(6);
        // A margin of -1 leaves that side at Qt's default; only the bottom is fixed, at 0.
        horizontalLayout_4->setContentsMargins(-1, -1, -1, 0);
        verticalLayout->addLayout(horizontalLayout_4);

        verticalLayout_2 = new QVBoxLayout();
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setContentsMargins(-1, -1, -1, 0);
        auto *horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        verticalLayout_2->addLayout(horizontalLayout);
        verticalLayout_3 = new QVBoxLayout();
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        verticalLayout_2->addLayout(verticalLayout_3);

        // Gives the frame its own row layout, which the callers fetch again with layout(). The 50
        // pixels are a lower limit only; the taller spin boxes inside stretch the frame.
        const auto makeFrame = [&](const char *name, const char *layoutName) {
            auto *f = new QFrame(dlg);
            f->setObjectName(QString::fromLatin1(name));
            f->setMinimumHeight(50);
            f->setFrameShape(QFrame::NoFrame);
            f->setFrameShadow(QFrame::Plain);
            f->setLineWidth(0);
            auto *l = new QHBoxLayout(f);
            l->setObjectName(QString::fromLatin1(layoutName));
            l->setContentsMargins(0, 0, 0, 0);
            return f;
        };
        // Takes the parent as an argument because the date and time labels sit in a frame, the
        // others directly in the dialog. The text is read as Latin-1, so other characters in the
        // literal would come out garbled.
        const auto makeLabel = [&](QWidget *parent, const char *name, const char *text) {
            auto *l = new QLabel(parent);
            l->setObjectName(QString::fromLatin1(name));
            l->setText(QString::fromLatin1(text));
            l->setFont(big);
            return l;
        };
        const auto makeSpin = [&](QWidget *parent, const char *name, int min, int max, int value) {
            auto *s = new QSpinBox(parent);
            s->setObjectName(QString::fromLatin1(name));
            s->setMinimumSize(110, 75);
            s->setFont(big);
            s->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
            // At the end of its range the box stops: one step up from minute 59 stays at 59 and
            // does not touch the hour.
            s->setWrapping(false);
            // The range has to come before the value. A new QSpinBox allows 0..99, so setting 2014
            // first would leave 99, which the later range would then raise to its own minimum.
            s->setRange(min, max);
            s->setValue(value);
            return s;
        };
        // The item texts serve as values too, because the dialog reads the number back from the
        // current text. An item such as "5 min" would not convert and would count as 0, just as
        // "none" does.
        const auto makeCombo = [&](const char *name, const QStringList &items, bool wideArrow) {
            auto *c = new QComboBox(dlg);
            c->setObjectName(QString::fromLatin1(name));
            c->setMinimumSize(110, 75);
            c->setFont(big);
            if (wideArrow)
                c->setStyleSheet(QStringLiteral("down-arrow{width: 100px;}"));
            c->addItems(items);
            c->setCurrentIndex(0);
            return c;
        };

        frame = makeFrame("frame", "horizontalLayout_3");
        label = makeLabel(frame, "label", "Set Date (DD.MM.YYYY):");
        frame->layout()->addWidget(label);
        // layout() returns the base type QLayout, which has no addSpacerItem. The cast holds
        // because makeFrame installs a QHBoxLayout. The expanding spacer pushes the spin boxes to
        // the right edge of the frame.
        static_cast<QHBoxLayout *>(frame->layout())
            ->addSpacerItem(new QSpacerItem(5, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        // The day range is the same for every month, so the boxes can be set in any order without
        // one cutting the value of another.
        date_Day = makeSpin(frame, "date_Day", 1, 31, 16);
        date_Day->setBaseSize(0, 50);
        date_Month = makeSpin(frame, "date_Month", 1, 12, 1);
        dateYear = makeSpin(frame, "dateYear", 2014, 2080, 2014);
        frame->layout()->addWidget(date_Day);
        frame->layout()->addWidget(date_Month);
        frame->layout()->addWidget(dateYear);
        verticalLayout_3->addWidget(frame);

        frame_2 = makeFrame("frame_2", "horizontalLayout_7");
        label_2 = makeLabel(frame_2, "label_2", "Set Time (HH:MM):");
        frame_2->layout()->addWidget(label_2);
        static_cast<QHBoxLayout *>(frame_2->layout())
            ->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        time_Hour = makeSpin(frame_2, "time_Hour", 0, 23, 16);
        time_Hour->setBaseSize(0, 50);
        time_Hour->setSingleStep(1);
        time_Minute = makeSpin(frame_2, "time_Minute", 0, 59, 45);
        // This only advises an on-screen keyboard which keys to offer; the limits come from the
        // range.
        time_Minute->setInputMethodHints(Qt::ImhDigitsOnly);
        frame_2->layout()->addWidget(time_Hour);
        frame_2->layout()->addWidget(time_Minute);
        verticalLayout_3->addWidget(frame_2);
        auto *horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(0);
        verticalLayout_3->addLayout(horizontalLayout_2);

        // Puts label and box side by side below the rows added so far, so the order of the calls
        // is the order on the screen. The row is returned for callers that want to adjust it.
        const auto addRow = [&](const char *layoutName, QLabel *l, QComboBox *c) {
            auto *row = new QHBoxLayout();
            row->setObjectName(QString::fromLatin1(layoutName));
            row->addWidget(l);
            row->addWidget(c);
            verticalLayout_2->addLayout(row);
            return row;
        };
        label_3 = makeLabel(dlg, "label_3", "NIR WarmUp Time:");
        cboWarmup = makeCombo("cboWarmup", {"none", "5", "10", "15", "20"}, true);
        addRow("horizontalLayout_5", label_3, cboWarmup);
        label_4 = makeLabel(dlg, "label_4", "NIR power-off delay time:");
        cboPowerOffTime = makeCombo("cboPowerOffTime", {"none", "10", "15", "20", "30"}, false);
        addRow("horizontalLayout_6", label_4, cboPowerOffTime);
        label_5 = makeLabel(dlg, "label_5", "Laser Pos. blinking frequency (ms):");
        // Here 0 is an item of its own, so it can be selected by value as well as read.
        cboLaser = makeCombo("cboLaser", {"0", "200", "500", "1000"}, true);
        // The last row alone gets 10 pixels below it; its other margins keep the default.
        addRow("horizontalLayout_8", label_5, cboLaser)->setContentsMargins(-1, -1, -1, 10);
        // Takes up the spare height, so the rows stay together at the top instead of spreading
        // out.
        verticalLayout_2->addSpacerItem(
            new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout_4->addLayout(verticalLayout_2);
        // Takes up the spare width and so keeps the button column at the right edge.
        horizontalLayout_4->addSpacerItem(
            new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

        // The buttons take no focus, so a tap on one leaves the keyboard focus in the field being
        // edited. With auto-repeat a button held down sends its click again and again. The "class"
        // property is a mark that a style sheet can select by.
        const auto makeButton = [&](const char *name, const char *icon) {
            auto *b = new QPushButton(dlg);
            b->setObjectName(QString::fromLatin1(name));
            b->setMinimumWidth(40);
            b->setMaximumSize(67, 67);
            b->setBaseSize(40, 0);
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoRepeat(true);
            b->setIcon(QIcon(QString::fromLatin1(icon)));
            b->setProperty("buttonValue", QVariant(QChar(0)));
            b->setProperty("class", QStringLiteral("img_btn"));
            return b;
        };
        verticalLayout_5 = new QVBoxLayout();
        verticalLayout_5->setObjectName(QStringLiteral("verticalLayout_5"));
        btnESC = makeButton("btnESC", ":/img/cancel");
        btnOk = makeButton("btnOk", ":/img/ok");
        // The button never has the focus, so it needs a shortcut to react to the keyboard. Qt
        // treats Enter on the number pad as a different key.
        btnOk->setShortcut(QKeySequence(QStringLiteral("Return")));
        // The stretching spacer between the two keeps ESC at the top and OK at the bottom, far
        // apart for a finger.
        verticalLayout_5->addWidget(btnESC);
        verticalLayout_5->addSpacerItem(
            new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        verticalLayout_5->addWidget(btnOk);
        horizontalLayout_4->addLayout(verticalLayout_5);
    }
};

} // namespace Ui
