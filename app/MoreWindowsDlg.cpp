/*
 * Builds a list dialog of window titles with the given row preselected. OK, Enter or a double
 * click on a row accepts it, and the caller reads the chosen row through selected() afterwards.
 */
#include "app/MoreWindowsDlg.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

CMoreWindowsDlg::CMoreWindowsDlg(const std::vector<std::string>& titles, int current, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Select Window"));
    m_list = new QListWidget(this);
    for (const std::string& t : titles)
        m_list->addItem(QString::fromStdString(t));
    // An out-of-range current, such as -1, leaves no row current, so selected() gives -1 unless
    // the user picks one.
    if (current >= 0 && current < m_list->count())
        m_list->setCurrentRow(current);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QObject::connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    m_list->setFocus();
}

int CMoreWindowsDlg::selected() const
{
    return m_list->currentRow();
}
