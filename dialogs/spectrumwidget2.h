#pragma once

#include <QFrame>
#include <memory>

namespace Ui {
class QSpectrumWidget2;
}

// An empty framed panel. No window places one at present.
class QSpectrumWidget2 : public QFrame
{
    Q_OBJECT

public:
    explicit QSpectrumWidget2(QWidget *parent = nullptr);
    ~QSpectrumWidget2() override;

    Ui::QSpectrumWidget2 *Form() const { return ui.get(); }

private:
    std::unique_ptr<Ui::QSpectrumWidget2> ui;
};
