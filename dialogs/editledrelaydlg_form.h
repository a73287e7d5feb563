/*
 * Creates the widgets of the LED/relay dialog in code, laid out for a 320 by 240 window: a title
 * row on top, and below it a grid of ten output buttons beside a narrow column of action buttons.
 * setupUi fills the pointer fields, so it has to run before any of them is used. The widgets
 * belong to their Qt parents and go with the dialog; the pointers own nothing. No signal is
 * connected here, that is left to the dialog.
 */
#pragma once

#include "dialogs/relaisbtn.h"

#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

namespace Ui {

// The form of the LED/relay assignment dialog, built in code.
class CEditLedRelayDlg
{
public:
    QFrame *frame_5 = nullptr;
    QPushButton *btnPlsNet = nullptr;
    QLabel *lblTitle = nullptr;
    QPushButton *btnOk = nullptr;
    QFrame *frame = nullptr;
    QFrame *frame_3 = nullptr;
    QGridLayout *gridLayout = nullptr;
    CRelaisBtn *btnLed_1 = nullptr;
    CRelaisBtn *btnLed_2 = nullptr;
    CRelaisBtn *btnLed_3 = nullptr;
    CRelaisBtn *btnLed_4 = nullptr;
    CRelaisBtn *btnLed_5 = nullptr;
    CRelaisBtn *btnLed_6 = nullptr;
    CRelaisBtn *btnLed_7 = nullptr;
    CRelaisBtn *btnLed_8 = nullptr;
    CRelaisBtn *btnLed_9 = nullptr;
    CRelaisBtn *btnLed_10 = nullptr;
    QFrame *frame_2 = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *btnOn = nullptr;
    QPushButton *btnUp = nullptr;
    QPushButton *btnDn = nullptr;
    QPushButton *btnEsc = nullptr;

    // To be called once per dialog: Qt refuses a second layout on a widget that already has one.
    void setupUi(QDialog *dlg)
    {
        dlg->setObjectName(QStringLiteral("CEditLedRelayDlg"));
        dlg->resize(320, 240);
        dlg->setWindowTitle(QStringLiteral("Edit LED/Relays"));
        auto *outer = new QVBoxLayout(dlg);
        outer->setSpacing(0);
        outer->setContentsMargins(0, 0, 0, 0);

        // Shared look of the icon buttons. They take no keyboard focus, and the dynamic "class"
        // property gives style sheets something to select them by.
        const auto iconButton = [&](QWidget *parent, const char *name, const QIcon &icon,
                                    const char *styleClass) {
            auto *b = new QPushButton(parent);
            b->setObjectName(QString::fromLatin1(name));
            b->setIcon(icon);
            b->setIconSize(QSize(35, 35));
            b->setMinimumHeight(40);
            b->setFocusPolicy(Qt::NoFocus);
            b->setProperty("class", QString::fromLatin1(styleClass));
            return b;
        };
        // Equal minimum and maximum pin the width at 40. The button is returned so that the call
        // can wrap iconButton.
        const auto fixedWidth = [](QPushButton *b) {
            b->setMinimumWidth(40);
            b->setMaximumWidth(40);
            return b;
        };

        frame_5 = new QFrame(dlg);
        frame_5->setObjectName(QStringLiteral("frame_5"));
        frame_5->setMinimumHeight(40);
        frame_5->setMaximumHeight(80);
        auto *top = new QHBoxLayout(frame_5);
        top->setSpacing(0);
        top->setContentsMargins(0, 0, 0, 0);
        QIcon plsNet;
        // The icon follows the checked state: ":/img/pls" while released, ":/img/calcnet" while
        // pressed.
        plsNet.addFile(QStringLiteral(":/img/pls"), QSize(), QIcon::Normal, QIcon::Off);
        plsNet.addFile(QStringLiteral(":/img/calcnet"), QSize(), QIcon::Normal, QIcon::On);
        btnPlsNet = fixedWidth(iconButton(frame_5, "btnPlsNet", plsNet, " btnbig"));
        btnPlsNet->setCheckable(true);
        lblTitle = new QLabel(frame_5);
        lblTitle->setObjectName(QStringLiteral("lblTitle"));
        lblTitle->setText(QStringLiteral("Set LED/Relays"));
        QFont titleFont;
        titleFont.setPointSize(16);
        lblTitle->setFont(titleFont);
        lblTitle->setMinimumHeight(40);
        lblTitle->setAlignment(Qt::AlignCenter);
        btnOk =
            fixedWidth(iconButton(frame_5, "btnOk", QIcon(QStringLiteral(":/img/ok")), "btnbig"));
        top->addWidget(btnPlsNet);
        top->addWidget(lblTitle);
        top->addWidget(btnOk);
        outer->addWidget(frame_5);

        frame = new QFrame(dlg);
        frame->setObjectName(QStringLiteral("frame"));
        auto *body = new QHBoxLayout(frame);
        body->setSpacing(0);
        body->setContentsMargins(0, 0, 0, 0);
        frame_3 = new QFrame(frame);
        frame_3->setObjectName(QStringLiteral("frame_3"));
        gridLayout = new QGridLayout(frame_3);
        gridLayout->setSpacing(0);
        gridLayout->setContentsMargins(0, 0, 0, 0);
        // Addresses of the pointer fields, so that the loop can fill them by index. The array and
        // the loop must both count ten.
        CRelaisBtn **const slotsOfGrid[] = {&btnLed_1, &btnLed_2, &btnLed_3, &btnLed_4, &btnLed_5,
                                            &btnLed_6, &btnLed_7, &btnLed_8, &btnLed_9, &btnLed_10};
        for (int i = 0; i < 10; ++i) {
            auto *b = new CRelaisBtn(frame_3);
            b->setObjectName(QStringLiteral("btnLed_%1").arg(i + 1));
            b->setText(QStringLiteral("-"));
            b->setMinimumHeight(40);
            // The ten buttons share the body.
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            b->setFocusPolicy(Qt::NoFocus);
            // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could
            // then press one of them.
            b->setAutoDefault(false);
            b->setProperty("class", QStringLiteral("btnbig"));
            // Fills row by row: i = 3 is btnLed_4 in row 1, column 1.
            gridLayout->addWidget(b, i / 2, i % 2);
            *slotsOfGrid[i] = b;
        }
        // Two columns of 140 and the side column of 40 add up to the window's width of 320.
        for (int c = 0; c < 2; ++c)
            gridLayout->setColumnMinimumWidth(c, 140);
        // Five rows of 40 and the title row of 40 add up to the window's height of 240.
        for (int r = 0; r < 5; ++r)
            gridLayout->setRowMinimumHeight(r, 40);
        body->addWidget(frame_3);

        frame_2 = new QFrame(frame);
        frame_2->setObjectName(QStringLiteral("frame_2"));
        frame_2->setFixedWidth(40);
        auto *side = new QVBoxLayout(frame_2);
        side->setSpacing(0);
        side->setContentsMargins(0, 0, 0, 0);
        btnClear = iconButton(frame_2, "btnClear", QIcon(QStringLiteral(":/img/clear")), "btnbig");
        QIcon light;
        // Released shows ":/img/lighton", pressed ":/img/lightoff", in step with the dialog, which
        // reads the pressed state as relays off.
        light.addFile(QStringLiteral(":/img/lighton"), QSize(), QIcon::Normal, QIcon::Off);
        light.addFile(QStringLiteral(":/img/lightoff"), QSize(), QIcon::Normal, QIcon::On);
        btnOn = iconButton(frame_2, "btnOn", light, "");
        btnOn->setCheckable(true);
        btnUp = iconButton(frame_2, "btnUp", QIcon(QStringLiteral(":/img/up")), " btnbig");
        // A shortcut reaches the button even though it never takes the focus.
        btnUp->setShortcut(QKeySequence(QStringLiteral("Up")));
        btnDn = iconButton(frame_2, "btnDn", QIcon(QStringLiteral(":/img/down")), "btnbig");
        btnDn->setShortcut(QKeySequence(QStringLiteral("Down")));
        btnEsc = iconButton(frame_2, "btnEsc", QIcon(QStringLiteral(":/img/cancel")), "btnbig");
        for (QPushButton *b : {btnClear, btnOn, btnUp, btnDn, btnEsc})
            side->addWidget(b);
        // Takes up the height left over, which keeps the buttons together at the top when the
        // window is taller.
        side->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        body->addWidget(frame_2);
        outer->addWidget(frame);
    }
};

} // namespace Ui
