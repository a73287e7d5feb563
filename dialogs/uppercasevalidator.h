#pragma once

#include <QRegExpValidator>

// Shows and keeps whatever the operator types in upper case; the base's
// default pattern accepts every text. QLineEdit runs a set text through its
// validator too, so a caller's text stays as it is only when it is set
// before the validator is attached; the next edit converts all of it.
class UppercaseValidator : public QRegExpValidator
{
    Q_OBJECT

public:
    explicit UppercaseValidator(QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
};
