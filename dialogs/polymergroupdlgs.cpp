/*
 * Builds two modal-style dialogs in code, without a designer file: a small prompt for a group name
 * and a form showing a list of polymers. The prompt places its widgets at fixed coordinates, while
 * the list form uses nested layouts and is filled by a separate setup class. In both, a form
 * struct holds plain pointers to the widgets, and the dialog owns the widgets as their Qt parent.
 * OK and Cancel end either dialog through accept and reject, so the caller learns the outcome from
 * the dialog result.
 */
#include "dialogs/polymergroupdlgs.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QVariant>

CPolymerGroupNameDlg::CPolymerGroupNameDlg(QWidget *parent, const QString &proposedName)
    : QDialog(parent)
    , ui(std::make_unique<SForm>())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CPolymerGroupNameDlg"));
    setWindowTitle(QStringLiteral("Edit Polymer Group"));
    setWindowModality(Qt::ApplicationModal);
    resize(383, 123);
    ui->label = new QLabel(this);
    ui->label->setObjectName(QStringLiteral("label"));
    ui->label->setGeometry(10, 10, 71, 21);
    ui->label->setText(QStringLiteral("Group name:"));
    ui->editGroupName = new QLineEdit(this);
    ui->editGroupName->setObjectName(QStringLiteral("editGroupName"));
    // The label's place is fixed; a font wider than the form's grows it
    // and the field gives way, so that "Group name:" is never cut off.
    const int labelWidth = qMax(71, ui->label->sizeHint().width());
    // Widths follow from the label: at 71 the field starts at 85 and is 286 wide, at 90 it starts
    // at 104 and is 267 wide. The right edge stays at 371, in line with the button box (30 + 341).
    ui->label->resize(labelWidth, 21);
    const int editLeft = qMax(80, 10 + labelWidth + 4);
    ui->editGroupName->setGeometry(editLeft, 10, 371 - editLeft, 20);
    ui->buttonBox = new QDialogButtonBox(this);
    ui->buttonBox->setObjectName(QStringLiteral("buttonBox"));
    ui->buttonBox->setGeometry(30, 80, 341, 32);
    ui->buttonBox->setOrientation(Qt::Horizontal);
    ui->buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Matches slots to children by object name, so the children must exist and be named by now.
    QMetaObject::connectSlotsByName(this);
    ui->editGroupName->setText(proposedName);
    // No layout manages the children, so a resized window would not move them; the size is fixed
    // instead. Changing the flags hides a visible window, which does no harm before the first
    // show.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
}

// Frees only the struct of pointers; the widgets go with the dialog as its children.
CPolymerGroupNameDlg::~CPolymerGroupNameDlg() = default;

QString CPolymerGroupNameDlg::GroupName() const
{
    // Returns the field's text even after Cancel, so check the dialog result first.
    return ui->editGroupName->text();
}

void Ui::CEditPolymerGroupDlg::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("CEditPolymerGroupDlg"));
    dialog->setWindowTitle(QStringLiteral("Edit polymer group"));
    dialog->setWindowIcon(QIcon(QStringLiteral(":/img/res/zerakwqm.ico")));
    dialog->resize(232, 387);
    auto *verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto *horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    int left, top, right, bottom;
    // Reads the current margins first so that only the top one changes, to 10.
    horizontalLayout->getContentsMargins(&left, &top, &right, &bottom);
    horizontalLayout->setContentsMargins(left, 10, right, bottom);

    resultTable = new QTableWidget(dialog);
    resultTable->setObjectName(QStringLiteral("resultTable"));
    resultTable->setColumnCount(1);
    resultTable->setRowCount(3);
    resultTable->setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("Polymer")));
    resultTable->setVerticalHeaderItem(0, new QTableWidgetItem(QStringLiteral("Name1")));
    const char *const names[] = {"PE", "PET", "PES"};
    // Sorting must still be off here: with it on, an inserted item could move its row and the next
    // index would hit the wrong one.
    for (int r = 0; r < 3; ++r)
        resultTable->setItem(r, 0, new QTableWidgetItem(QLatin1String(names[r])));
    QFont font;
    font.setPointSize(22);
    resultTable->setFont(font);
    resultTable->setFocusPolicy(Qt::NoFocus);
    resultTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    resultTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    resultTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resultTable->setDropIndicatorShown(false);
    resultTable->setDragDropOverwriteMode(true);
    resultTable->setAlternatingRowColors(false);
    resultTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    resultTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    resultTable->setShowGrid(true);
    resultTable->setGridStyle(Qt::SolidLine);
    // Sorts at once, so the rows need not stay in the order they were filled in.
    resultTable->setSortingEnabled(true);
    resultTable->setCornerButtonEnabled(false);
    resultTable->horizontalHeader()->setVisible(false);
    resultTable->horizontalHeader()->setStretchLastSection(false);
    resultTable->verticalHeader()->setVisible(false);
    horizontalLayout->addWidget(resultTable);

    auto *verticalLayout_2 = new QVBoxLayout();
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    // Overwrites all four values left from the outer row; here only the left margin is replaced.
    verticalLayout_2->getContentsMargins(&left, &top, &right, &bottom);
    verticalLayout_2->setContentsMargins(0, top, right, bottom);
    pushButton = new QPushButton(dialog);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setText(QStringLiteral("Remove Polymer"));
    verticalLayout_2->addWidget(pushButton);
    // The expanding spacer takes the spare height and keeps the button at the top.
    verticalLayout_2->addItem(
        new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayout->addLayout(verticalLayout_2);
    verticalLayout->addLayout(horizontalLayout);

    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    verticalLayout->addWidget(buttonBox);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QMetaObject::connectSlotsByName(dialog);
}

CEditPolymerGroupDlg::CEditPolymerGroupDlg(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::CEditPolymerGroupDlg>())
{
    // The widgets become children of this dialog, so the form object only refers to them.
    ui->setupUi(this);
}

CEditPolymerGroupDlg::~CEditPolymerGroupDlg() = default;
