#pragma once

#include "batch/tableprinter.h"

#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QStyledItemDelegate>

class CBatchResultCol;
class CMaterialColorProvider;
class CMaterialDetectorBase;
class CTemplateEditorHost;
class QCPColoredBars;
class QHeaderView;
class QMenu;
class QPrinter;
class QSignalMapper;
class QSortFilterProxyModel;
class Ui_CStatisticWindow;

// Four decimals in the view's locale; "NA" for the limits of an empty
// record.
class NumberFormatDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit NumberFormatDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}
    QString displayText(const QVariant &value, const QLocale &locale) const override;
};

// Counts and their sums in every digit at every size, as the statistics
// file writes them; an average's fraction to six decimals, without
// trailing zeros. No group separators, as the view shows numbers.
class CountFormatDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CountFormatDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}
    QString displayText(const QVariant &value, const QLocale &locale) const override;
};

// The correction factor: shown as the other numbers, edited as that text
// in the view's locale. An editor left as it was opened stores nothing; a
// text that is not a finite number of at least 0 is refused with words and
// the factor in force stays.
class CorrectionDelegate : public NumberFormatDelegate
{
    Q_OBJECT

public:
    explicit CorrectionDelegate(QWidget *window) : NumberFormatDelegate(window), m_window(window) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

private:
    void Refuse(const QString &text, const QModelIndex &index, const QLocale &locale) const;

    QWidget *m_window;
};

// The statistics of a batch result model per material type: its table
// (sortable, columns can be hidden), a bar chart of the average or overall
// percentages with the spread of the per-measurement percentages, printing
// of chart and table through a print preview, and the choice of the template
// whose correction factors apply. Non-modal; the owner keeps it for its
// whole life and detaches the model before the model dies.
class CStatisticWindow : public QDialog, public PagePrepare
{
    Q_OBJECT

public:
    CStatisticWindow(QWidget *parent, CMaterialColorProvider *colorProvider,
                     CMaterialDetectorBase *detector);
    ~CStatisticWindow() override;

    // Null detaches.
    void SetModel(CBatchResultCol *model);
    CBatchResultCol *Model() const { return m_model; }
    // Rebuilds the chart from the attached model. Changes the model
    // announces rebuild it once the event loop runs.
    void UpdateView();
    void PreparePage(QPainter *painter) override;

    Ui_CStatisticWindow *Form() const { return ui; }
    QCPColoredBars *Bars() const { return m_bars; }
    QString TemplateName() const { return m_templateName; }
    QMap<QString, double> Corrections() const { return m_corrections; }
    // Told by the owner when a template goes or takes another name: factors
    // changed here for a removed template are dropped with words, never
    // written into a template that takes its name later; a rename is
    // followed.
    void TemplateRemoved(const QString &name);
    void TemplateRenamed(const QString &from, const QString &to);
    // The page counter of the printed statistics, one per process.
    static int PageCounter();
    // Forgets the process-wide values (chart font, page counter); for tests.
    static void ResetProcessState();

    // Written directly by the owners: the image printed at the top right of
    // the first page (empty: the built-in logo), and the current detector.
    QString logoPath;
    CMaterialDetectorBase *detector;
    // Asked before correction factors are written into a template; null
    // writes them unasked.
    CTemplateEditorHost *templateHost = nullptr;

public slots:
    void ColumnActionClicked(QObject *object);
    void on_btnPrint_clicked();
    // The print preview.
    void Test();
    void print(QPrinter *printer);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void on_lstTemplates_currentIndexChanged(const QString &text);
    void on_selAveragePercent_clicked();
    void on_selOverallPercent_clicked();
    void on_CStatisticWindow_finished(int result);
    void SectionClicked(int section);

protected:
    // The template choice offers the templates held when the window opens,
    // and the chosen template's factors come from its file as it is then.
    void showEvent(QShowEvent *event) override;

private:
    void SetUpChart();
    // The table's height for its rows (up to four) and its scroll bar.
    void KeepRoomForRows();
    void BuildColumnMenu();
    void FillTemplateCombo();
    void StoreTemplateCorrections();
    // The chosen template's factors as its file holds them now, into the
    // model; a template that has gone leaves none chosen.
    void ReloadTemplateCorrections();
    void StoreDisplayType();
    void PrintFailed(QPrinter *printer, const QString &reason);

    QCPColoredBars *m_bars = nullptr;
    QHeaderView *m_header;
    QSignalMapper *m_columnMapper;
    // The factors of the template in use as its file held them when they
    // were taken; only the model's factors that differ are the operator's
    // to store.
    QMap<QString, double> m_corrections;
    QString m_templateName;
    Ui_CStatisticWindow *ui;
    CMaterialColorProvider *m_colorProvider;
    CBatchResultCol *m_model = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    QPointer<QMenu> m_columnMenu;
    bool m_updatePending = false;
};
