#include "app/CompareRadiosDialogView.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "platform/qt/Binders.h"

namespace z70::qt {

namespace {
// A differing row is bold as well as coloured and marked by a word.
void boldenDiffering(z70::TcompareRadiosDialog& form, QTreeWidget* tree) {
  const auto& rows = form.rows();
  for (int i = 0; i < tree->topLevelItemCount() && i < static_cast<int>(rows.size()); ++i) {
    QTreeWidgetItem* item = tree->topLevelItem(i);
    for (int c = 0; c < tree->columnCount(); ++c) {
      QFont font = item->font(c);
      font.setBold(rows[static_cast<size_t>(i)].differs);
      item->setFont(c, font);
    }
  }
}
}  // namespace

CompareRadiosDialogView::CompareRadiosDialogView(z70::TcompareRadiosDialog& form, QWidget* parent)
    : QWidget(parent, dialogWindowFlags()) {
  setObjectName(toQ(form.name()));
  newLabel(form.summary, this)->setWordWrap(true);
  auto* tree = new QTreeWidget(this);
  bindListView(form.table, tree);
  tree->setAlternatingRowColors(false);
  newButton(form.exportCsv, this);
  newButton(form.close, this);
  // The model fills the rows; the fonts follow once the view has them.
  QObject::connect(tree->model(), &QAbstractItemModel::rowsInserted, tree,
                   [&form, tree] { boldenDiffering(form, tree); });
  resize(form.width(), form.height());
  bindForm(form, this);
  form.onShow = [this, &form, tree] {
    boldenDiffering(form, tree);
    resize(form.width(), form.height());
    centreOnScreen(this);
  };
}

}  // namespace z70::qt
