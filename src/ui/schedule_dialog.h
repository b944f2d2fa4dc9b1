#pragma once

#include "models/circuit_schedule.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace fervandix::ui {

// The circuits of a cabinet as a table: the columns of the workbook, texts as the window shows
// numbers; SORT_ROLE gives the plain values so that columns sort by number, not by text.
class ScheduleModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int SORT_ROLE = Qt::UserRole;

    explicit ScheduleModel(std::vector<schedule::Circuit> circuits, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    std::vector<schedule::Circuit> _circuits;
};

// "Щит": the cabinet's circuits with their breakers, RCDs and phases (sortable by any column),
// the load of each phase, the imbalance, the incoming current and the main breaker; "Скачать
// щит" hands the download to the window that opened it.
class ScheduleDialog : public QDialog {
    Q_OBJECT
  public:
    ScheduleDialog(const schedule::Cabinet& cabinet, std::function<void()> download,
                   QWidget* parent = nullptr);

    QTableView* table = nullptr;
    QSortFilterProxyModel* proxy = nullptr;
    QTableView* phase_table = nullptr;
    QLabel* summary = nullptr;
    QPushButton* download_button = nullptr;
    QPushButton* close_button = nullptr;

  private:
    std::function<void()> _download;
};

} // namespace fervandix::ui
