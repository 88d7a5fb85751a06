#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

// The rows of a report list: each a key, the texts of its cells and a small
// icon. Rows are staged and published to the view in batches, so a long
// report costs the view one insertion per batch. Keys are unique (compared
// exactly); a repeated one is refused.
class ReportRowModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Rows published together.
    static constexpr int kBatchRows = 4096;

    struct Row {
        QString key;
        QStringList cells;
        QIcon icon;
    };

    explicit ReportRowModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Columns: caption and the header's tag.
    void setColumns(const QStringList& captions);
    void setColumnCaption(int column, const QString& caption);
    int ColumnCount() const { return static_cast<int>(m_captions.size()); }

    // Stages a row; a key already in the list (published or staged) raises
    // error 35602 and stages nothing. A full batch is published.
    void AddRow(const QString& key, QStringList cells, const QIcon& icon = QIcon());
    // Makes room for this many rows in all.
    void Reserve(int rows);
    // Publishes the staged rows.
    void Flush();
    // Every row gone, staged ones included.
    void Clear();

    // Rows published and staged.
    int Count() const { return static_cast<int>(m_rows.size() + m_staged.size()); }
    // A published row; nothing outside the range.
    const Row* RowAt(int row) const;
    int RowOfKey(const QString& key) const;

    // Orders the published rows by the text of a column, stable.
    void SortByColumn(int column, Qt::SortOrder order);

private:
    std::vector<Row> m_rows;
    std::vector<Row> m_staged;
    QSet<QString> m_keys;
    QStringList m_captions;
};
