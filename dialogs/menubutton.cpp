/*
 * Passes the parent to QPushButton and adds no behaviour.
 */
#include "dialogs/menubutton.h"

QMenuButton::QMenuButton(QWidget *parent)
    : QPushButton(parent)
{}

QMenuButton::~QMenuButton() = default;
