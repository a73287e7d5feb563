/*
 * Builds the sheet by appending rules to one string: button looks first, then icon and title sizes
 * for the chosen layout, then the header font and, for touch only, enlarged input controls. The
 * order of the rules counts, because of two equally specific rules that set the same property the
 * later one wins. A widget that carries several class words therefore gets a mixture decided by
 * this order.
 */
#include "dialogs/stylesheet.h"

QString ApplicationStyleSheet(bool touchLayout)
{
    QString sheet;
    // A button with a menu attached shows no arrow and reserves no width for it.
    sheet += QStringLiteral("QPushButton::menu-indicator { image: none; width : 0px; } "
                            "QMenu::item[text=\"red\"] {   background-color: red;} ");
    sheet += QStringLiteral("QPushButton:hover {} ");
    sheet +=
        QStringLiteral(" QPushButton.btnblue {color: white; background-color: rgb(0,0,200);} ");
    sheet += QStringLiteral(" CSpecBtn.hotcheck:checked {background-color: red;} ");
    // The :checked state makes this rule more specific than a plain class rule. A button with the
    // words "btngreen hotcheck" is green while unchecked and red while checked, wherever the two
    // rules stand.
    sheet += QStringLiteral(" QPushButton.hotcheck:checked {background-color: red;} ");
    sheet += QStringLiteral(
        " QPushButton.hotblue:checked {color: white; background-color: rgb(0,0,200);} ");
    sheet += QStringLiteral(" QPushButton.hotgreen:checked {background-color: rgb(0,180,0);} ");
    sheet += QStringLiteral(" QPushButton.btngreen {background-color: rgb(0,180,0);} ");
    sheet +=
        QStringLiteral(" QPushButton.hotyellow:checked {background-color: rgb(255, 170, 0);} ");
    sheet += QStringLiteral(" QPushButton.btnred {color: white; background-color: rgb(180,0,0);} ");
    sheet += QStringLiteral(" QPushButton.btnred2 {color: white; background-color: red;} ");
    sheet += QStringLiteral(
        " QPushButton.btnorange {color: white; background-color: rgb(255, 170, 0);} ");
    sheet += QStringLiteral(
        " QPushButton.btnyellow {color: white; background-color: rgb(255, 170, 0);} ");
    // Stands twice on purpose: the later rule adds the white text.
    sheet +=
        QStringLiteral(" QPushButton.btngreen {color: white; background-color: rgb(0,180,0);} ");
    sheet += QStringLiteral(
        " QPushButton.btnmagenta {color: white; background-color: rgb(255,0,255);} ");
    // Sets only margin and font, so it combines with a colour word: "btnred btnmedium" gives a red
    // button with 17pt text.
    sheet += QStringLiteral(
        " QPushButton.btnmedium {margin: 0px 0px; font-size: 17pt; font-weight: 800;} ");
    sheet += QStringLiteral(" QPushButton.btnbold {margin: 0px 0px; font-weight: 800;} ");
    // Its 12pt beats the 17pt of btnmedium on a button that carries both words, because this rule
    // comes later.
    sheet +=
        QStringLiteral(" QPushButton.btnlabel {font-size: 12pt; font-weight: 800; color: black; "
                       "background-color: rgb(255,255,255);} ");
    if (touchLayout) {
        sheet += QStringLiteral(" QPushButton.img_btn {icon-size: 60px;} ");
        sheet += QStringLiteral(" QPushButton.hotcheck {icon-size: 60px;} ");
        sheet += QStringLiteral(" QPushButton.detectorbtn {font: bold 20px;} ");
        sheet += QStringLiteral(" QLabel.TitleLabel {font: bold 20px;} ");
        sheet += QStringLiteral(" QLabel.TitleLabel2 {font: bold 20px; color: rgb(0,0,200);} ");
    } else {
        sheet += QStringLiteral(" QPushButton.img_btn {icon-size: 35px;} ");
        sheet += QStringLiteral(" QPushButton.hotcheck {icon-size: 35px;} ");
        // Sets the size alone and leaves the weight as it is, while the touch rule's font
        // shorthand sets both.
        sheet += QStringLiteral(" QPushButton.detectorbtn {font-size: 13pt;} ");
        sheet += QStringLiteral(" QLabel.TitleLabel {font: bold 13px;} ");
    }
    sheet += QStringLiteral(" QHeaderView {font: bold 20px; } ");
    if (touchLayout) {
        // Fingers instead of a mouse: big texts, big targets, wide scroll bars.
        sheet += QStringLiteral(" QLineEdit {font: bold 20px; margin-left: 5px;} ");
        // Applies just to buttons inside a button box. It names no class and is therefore less
        // specific than the class rules: a btnmedium button there keeps its 17pt font but still
        // takes the minimum size.
        sheet += QStringLiteral(" QDialogButtonBox QPushButton {font: bold 20px; min-width: 150px; "
                                "min-height: 70px;} ");
        sheet += QStringLiteral(" QMessageBox QLabel {font: bold 20px;} ");
        sheet +=
            QStringLiteral(" QMessageBox QPushButton:focus {background-color: rgb(160,255,160);} ");
        sheet += QStringLiteral(" QToolBar QToolButton {padding: 0px; margin-left: 8px;} ");
        sheet += QStringLiteral(" QScrollBar:vertical {width: 40px;} ");
        sheet += QStringLiteral(" QScrollBar::handle:vertical {min-height: 0px;} ");
        // With no height for the two arrow buttons, the whole length of the bar is left to the
        // handle.
        sheet += QStringLiteral(" QScrollBar::add-line:vertical {height: 0px;} ");
        sheet += QStringLiteral(" QScrollBar::sub-line:vertical {height: 0px;} ");
    }
    return sheet;
}
