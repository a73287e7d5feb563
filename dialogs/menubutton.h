#pragma once

#include <QPushButton>

// A plain push button class. No window places one at present.
class QMenuButton : public QPushButton
{
    Q_OBJECT

public:
    explicit QMenuButton(QWidget *parent = nullptr);
    ~QMenuButton() override;
};
