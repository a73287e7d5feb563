#include "dialogs/uppercasevalidator.h"

// The base's default pattern accepts every text, the empty one included.
UppercaseValidator::UppercaseValidator(QObject *parent)
    : QRegExpValidator(parent)
{}

QValidator::State UppercaseValidator::validate(QString &input, int &pos) const
{
    input = input.toUpper();
    return QRegExpValidator::validate(input, pos);
}

void UppercaseValidator::fixup(QString &input) const
{
    input = input.toUpper();
}
