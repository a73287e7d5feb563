#pragma once

#include <QColor>
#include <QFrame>
#include <QPoint>
#include <QToolButton>
#include <memory>

namespace Ui {
class QSpecFrame;
}

// A spectrum slot's caption button: a checkable face with the slot's info
// texts (tab-separated: left, centre, right) above a short sample of the
// slot's curve in its colour and line style. Its tool tip shows at once on
// the first mouse move and again only after the mouse has left.
class CSpecBtn : public QToolButton
{
    Q_OBJECT

public:
    explicit CSpecBtn(QWidget *parent = nullptr);

    // Set by the owner to the slot curve's colour and line style.
    QColor color = QColor(255, 0, 0);
    Qt::PenStyle penStyle = Qt::SolidLine;

public slots:
    void testSlot();

protected:
    bool event(QEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    QPoint m_lastMousePos;
    bool m_toolTipPending = true;
};

// One spectrum slot: the caption button and the clear, load and save
// buttons. Every button carries its command word in "cmd"; the owner names
// the frame, fills "spec" and connects the clicks.
class QSpecFrame : public QFrame
{
    Q_OBJECT

public:
    explicit QSpecFrame(QWidget *parent = nullptr);
    ~QSpecFrame() override;

    // The owner, the tests and the pictures reach the buttons here.
    Ui::QSpecFrame *Form() const { return ui.get(); }

private:
    std::unique_ptr<Ui::QSpecFrame> ui;
};
