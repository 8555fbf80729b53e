#pragma once
// The overview's account rows as a Qt model: one per account, in table
// order, so a row's number is its account's index. Texts, colours and sort
// order come from the core's overview rules; the model adds how the list
// marks an account: its icon, and bold for a favourite.

#include <QAbstractTableModel>
#include <functional>
#include <vector>

#include "accounts/DailyLimits.h"
#include "accounts/DateText.h"
#include "view/OverviewTable.h"

namespace marlox {

struct OverviewEntry {
    OverviewRow row;
    bool favourite = false;

    bool operator==(const OverviewEntry&) const = default;
};

class OverviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Read afresh whenever a count is painted, so a new limit recolours at once.
    using LimitsSource = std::function<DailyLimits()>;

    OverviewModel(DateFormat format, LimitsSource limits, QObject* parent = nullptr);

    // Replaces every row.
    void setEntries(std::vector<OverviewEntry> entries);
    // Replaces the row of account `accountId`; views hear of it only when it
    // differs. Ignored for an index without a row.
    void setEntry(int accountId, OverviewEntry entry);
    const std::vector<OverviewEntry>& entries() const { return entries_; }
    // The sums of the rows' counts.
    KindCounts totals() const;
    // The counts are painted again in the colours of the current limits.
    void recolour();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QVariant foreground(const OverviewRow& row, int column) const;

    DateFormat format_;
    LimitsSource limits_;
    std::vector<OverviewEntry> entries_;
};

}  // namespace marlox
